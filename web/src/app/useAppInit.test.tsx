// @vitest-environment jsdom
import { cleanup, render, renderHook, waitFor } from "@testing-library/react";
import { StrictMode, type ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";

vi.mock("../platform/platform", () => ({ invoke: vi.fn() }));

// Each test is a fresh page load: new module state, built-in configuration, no start-up yet.
async function load() {
  vi.resetModules();
  const platform = await import("../platform/platform");
  const { useAppInit } = await import("./useAppInit");
  const { uiConfig, builtInAppConfig } = await import("../domain/config");
  // The mock answers any name, as the tests' tables do.
  const invoke = vi.mocked(platform.invoke as unknown as (cmd: string, args?: unknown) => Promise<unknown>);
  return { invoke, useAppInit, uiConfig, builtInAppConfig };
}

function answers(table: Record<string, () => Promise<unknown>>) {
  return (cmd: string) => table[cmd]?.() ?? Promise.reject(`Command ${cmd} not found`);
}

beforeEach(() => {
  vi.restoreAllMocks();
  cleanup();
});

describe("useAppInit", () => {
  it("applies the configuration after the data folder is ready, strictly in sequence", async () => {
    const { invoke, useAppInit, uiConfig, builtInAppConfig } = await load();
    let finishInit!: (v: null) => void;
    invoke.mockImplementation(
      answers({
        initialize_database: () => new Promise((resolve) => (finishInit = resolve)),
        get_app_config: async () => ({ ...builtInAppConfig(), gates: 9, gatePar: 3 }),
      }),
    );
    const { result } = renderHook(() => useAppInit());
    expect(result.current).toEqual({ ready: false, error: null, configWarning: null });
    await waitFor(() => expect(invoke).toHaveBeenCalledTimes(1));
    expect(invoke).toHaveBeenCalledWith("initialize_database", {});

    finishInit(null);
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(invoke.mock.calls).toEqual([
      ["initialize_database", {}],
      ["get_app_config", {}],
    ]);
    expect(result.current).toEqual({ ready: true, error: null, configWarning: null });
    expect(uiConfig.coursePar).toBe(27);
  });

  it("stops on the splash when the data folder fails, without asking for the configuration", async () => {
    const { invoke, useAppInit } = await load();
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
    invoke.mockImplementation(answers({ initialize_database: () => Promise.reject("failed to resolve app data dir: x") }));
    const { result } = renderHook(() => useAppInit());
    await waitFor(() => expect(result.current.error).toBe("failed to resolve app data dir: x"));
    expect(result.current.ready).toBe(false);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(consoleError).toHaveBeenCalledWith("Database initialization failed:", "failed to resolve app data dir: x");
  });

  it.each([
    ["a failed call (plain text)", () => Promise.reject("อ่านไฟล์ config.json ไม่ได้ (x)"), "อ่านไฟล์ config.json ไม่ได้ (x)"],
    ["a failed call (error object)", () => Promise.reject(new Error("boom")), "boom"],
    ["an answer that cannot be applied", () => Promise.resolve(null), "applyAppConfig: no configuration record"],
  ])("starts on the built-in defaults with a warning after %s", async (_name, config, warning) => {
    const { invoke, useAppInit, uiConfig, builtInAppConfig } = await load();
    invoke.mockImplementation(answers({ initialize_database: async () => null, get_app_config: config }));
    const { result } = renderHook(() => useAppInit());
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current.configWarning).toBe(warning);
    expect(uiConfig).toEqual({ ...builtInAppConfig(), coursePar: 48 });
  });

  it("runs the sequence once under strict mode and for every further mount", async () => {
    const { invoke, useAppInit } = await load();
    invoke.mockImplementation(answers({ initialize_database: async () => null, get_app_config: () => Promise.reject("x") }));
    const wrapper = ({ children }: { children: ReactNode }) => <StrictMode>{children}</StrictMode>;
    const first = renderHook(() => useAppInit(), { wrapper });
    await waitFor(() => expect(first.result.current.ready).toBe(true));
    const second = renderHook(() => useAppInit(), { wrapper });
    await waitFor(() => expect(second.result.current.ready).toBe(true));
    expect(invoke).toHaveBeenCalledTimes(2);
  });
});

describe("Splash", () => {
  // Any failure text, even an empty one, replaces the waiting line: start-up has stopped.
  it.each([
    [null, "กำลังเตรียมข้อมูล...", false],
    ["failed to resolve app data dir: x", "failed to resolve app data dir: x", true],
    ["", "", true],
  ])("with the error %j shows %j", async (error, line, red) => {
    const { Splash } = await import("./Splash");
    const { container } = render(<Splash error={error} />);
    const [name, below] = [...container.querySelectorAll(".text-center > div")];
    expect(name.textContent).toBe("Tallyrook");
    expect(below.textContent).toBe(line);
    expect(below.classList.contains("text-red-600")).toBe(red);
  });
});
