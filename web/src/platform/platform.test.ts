// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

type Platform = typeof import("./platform");

// Channels the transport opened; a page that is done with closes them, as a closed page would.
const opened: BroadcastChannel[] = [];
class TrackedChannel extends BroadcastChannel {
  constructor(name: string) {
    super(name);
    opened.push(this);
  }
}

// A fresh page: the transport is chosen again on first use.
async function load(): Promise<Platform> {
  vi.resetModules();
  vi.stubGlobal("BroadcastChannel", TrackedChannel);
  return import("./platform");
}

afterEach(() => {
  for (const channel of opened.splice(0)) channel.close();
  delete window.__TALLYROOK__;
  delete window.__TALLYROOK_TEST_DIALOG__;
  window.name = "";
  vi.unstubAllGlobals();
});

describe("desktop bridge", () => {
  function fakeBridge(answer: (cmd: string, args: unknown) => unknown) {
    const calls: [string, unknown][] = [];
    window.__TALLYROOK__ = {
      label: "ranking-display-1",
      composited: false,
      invoke: async (cmd, args) => {
        calls.push([cmd, args]);
        return answer(cmd, args);
      },
      holdInput: (how) => void calls.push(["holdInput", how]),
    };
    return calls;
  }

  it("sends the shell operations of the contract", async () => {
    const calls = fakeBridge((cmd) =>
      cmd === "plugin:window|get_all_windows" ? ["main", "ranking-display-1"] : cmd === "plugin:window|is_fullscreen",
    );
    const p = await load();
    await p.openDialog({ multiple: false, filters: [{ name: "Excel", extensions: ["xlsx", "xls"] }] });
    await p.saveDialog({ defaultPath: "a.xlsx" });
    await p.messageDialog("สวัสดี");
    expect((await p.findWindow("main"))?.label).toBe("main");
    expect(await p.findWindow("ranking-display")).toBeNull();
    const me = p.currentWindow();
    expect(p.windowComposited()).toBe(false);
    expect(await me.isFullscreen()).toBe(true);
    await me.setFullscreen(false);
    await me.setFocus();
    await me.close();
    await p.emit("ranking-display:show", { tournamentId: "t1" });
    await p.printPage({ orientation: "landscape", margin: 6 }, "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล");
    await p.printPage();
    await p.printPage(undefined, "ราย", "the page could not be laid out for paper: x");
    expect(calls).toEqual([
      ["plugin:dialog|open", { options: { multiple: false, filters: [{ name: "Excel", extensions: ["xlsx", "xls"] }] } }],
      ["plugin:dialog|save", { options: { defaultPath: "a.xlsx" } }],
      ["plugin:dialog|message", { message: "สวัสดี" }],
      ["plugin:window|get_all_windows", {}],
      ["plugin:window|get_all_windows", {}],
      ["plugin:window|is_fullscreen", { label: "ranking-display-1" }],
      ["plugin:window|set_fullscreen", { label: "ranking-display-1", value: false }],
      ["plugin:window|set_focus", { label: "ranking-display-1" }],
      ["plugin:window|close", { label: "ranking-display-1" }],
      ["plugin:event|emit", { event: "ranking-display:show", payload: { tournamentId: "t1" } }],
      ["plugin:webview|print", { fileName: "ชิงแชมป์ - ใบบันทึกคะแนน บุคคล", orientation: "landscape", margin: 6 }],
      ["plugin:webview|print", {}],
      ["plugin:webview|print", { fileName: "ราย", paperFault: "the page could not be laid out for paper: x" }],
    ]);
  });

  it("holds the window's input for a print, and a free page waits until the window has handed the input over", async () => {
    const calls = fakeBridge(() => null);
    const p = await load();
    await p.holdInputForPrint("page");
    await p.holdInputForPrint("paper");
    let handedOver = false;
    const free = p.holdInputForPrint("free").then(() => (handedOver = true));
    await Promise.resolve();
    expect(handedOver).toBe(false);
    window.dispatchEvent(new Event("tallyrook:input-handed-over"));
    await free;
    expect(calls).toEqual([
      ["holdInput", "page"],
      ["holdInput", "paper"],
      ["holdInput", "free"],
    ]);
  });

  it("counts the reads of the pages' data under way, answered or failed, and nothing else", async () => {
    const answers = new Map<string, { resolve: (value: unknown) => void; reject: (reason: unknown) => void }>();
    window.__TALLYROOK__ = {
      label: "main",
      composited: false,
      invoke: (cmd) => new Promise((resolve, reject) => answers.set(cmd, { resolve, reject })),
      holdInput: () => {},
    };
    const p = await load();
    const athletes = p.invoke("get_athletes", { tournamentId: "t1" });
    const dates = p.invoke("list_match_dates", { tournamentId: "t1" });
    const saved = p.invoke("save_sponsors", { tournamentId: "t1", sponsors: [] });
    const sheets = p.invoke("read_xlsx_sheets", { path: "/a.xlsx" });
    expect(p.dataReadsUnderWay()).toBe(2);
    answers.get("get_athletes")!.resolve([]);
    await athletes;
    expect(p.dataReadsUnderWay()).toBe(1);
    answers.get("list_match_dates")!.reject(new Error("gone"));
    await dates.catch(() => undefined);
    expect(p.dataReadsUnderWay()).toBe(0);
    answers.get("save_sponsors")!.resolve(null);
    answers.get("read_xlsx_sheets")!.resolve([]);
    await Promise.all([saved, sheets]);
    expect(p.dataReadsUnderWay()).toBe(0);
  });

  it("rejects with plain text, and reports a failed window creation as an event", async () => {
    fakeBridge((cmd) => {
      if (cmd === "plugin:webview|create_webview_window") throw new Error("label already in use");
      throw new Error("Command nope not found");
    });
    const p = await load();
    // A name outside the command map, as a page of an older build could send it.
    const untyped = p.invoke as unknown as (cmd: string) => Promise<unknown>;
    await expect(untyped("nope")).rejects.toBe("Command nope not found");
    const created = p.createWindow("ranking-display", { url: "index.html?view=ranking-display", width: 800 });
    const payload = await new Promise((resolve) => created.onCreationError((e) => resolve(e.payload)));
    expect(payload).toBe("label already in use");
    // A handler added after the failure still hears of it.
    await new Promise<void>((resolve) => created.onCreationError(() => resolve()));
  });
});

describe("test host transport", () => {
  it.each([
    ["a value", 200, '{"a":1}', { ok: { a: 1 } }],
    ["null", 200, "null", { ok: null }],
    ["a failure text", 400, '"tournament id ไม่ถูกต้อง: x"', { failed: "tournament id ไม่ถูกต้อง: x" }],
    ["an unexpected status", 500, "", { failed: "HTTP 500" }],
  ])("invoke answers %s", async (_name, status, body, expected) => {
    const fetchMock = vi.fn(async () => new Response(body, { status }));
    vi.stubGlobal("fetch", fetchMock);
    window.name = "ranking-display";
    const p = await load();
    const outcome = await p.invoke("get_athletes", { tournamentId: "t1" }).then(
      (ok) => ({ ok }),
      (failed: unknown) => ({ failed }),
    );
    expect(outcome).toEqual(expected);
    expect(fetchMock).toHaveBeenCalledWith("/invoke/get_athletes", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-Tallyrook-Window": "ranking-display" },
      body: '{"tournamentId":"t1"}',
      keepalive: false,
    });
  });

  it("keeps a small call alive while the page is being left, until it is shown again", async () => {
    const fetchMock = vi.fn(async (_url: string, _init: RequestInit) => new Response("null", { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    const p = await load();
    const kept = async (args: Record<string, unknown> | Uint8Array) => {
      const untyped = p.invoke as unknown as (cmd: string, args: unknown) => Promise<unknown>;
      await untyped("set_gate_score", args);
      return fetchMock.mock.calls.at(-1)?.[1].keepalive;
    };
    expect(await kept({ strokes: 4 })).toBe(false);
    window.dispatchEvent(new Event("pagehide"));
    // Bytes, and text past the bound, are never kept alive: the browser refuses such a call.
    expect([await kept({ strokes: 4 }), await kept({ note: "ก".repeat(9000) }), await kept(new Uint8Array([1]))]).toEqual([
      true,
      false,
      false,
    ]);
    window.dispatchEvent(new Event("pageshow"));
    expect(await kept({ strokes: 4 })).toBe(false);
  });

  it("sends bytes as a raw body and encodes the command name", async () => {
    const fetchMock = vi.fn(async (_url: string, _init: RequestInit) => new Response("null", { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    const p = await load();
    const bytes = new Uint8Array([1, 2, 3]);
    // The byte transport, for the command that takes the request body itself.
    const untyped = p.invoke as unknown as (cmd: string, args: Uint8Array) => Promise<unknown>;
    await untyped("install_update", bytes);
    await p.getAppVersion();
    expect(fetchMock.mock.calls[0][1].body).toBe(bytes);
    expect(fetchMock.mock.calls[0][1].headers).toEqual({
      "Content-Type": "application/octet-stream",
      "X-Tallyrook-Window": "main",
    });
    expect(fetchMock.mock.calls[1][0]).toBe("/invoke/plugin%3Aapp%7Cversion");
  });

  it("answers dialogs through the test hook, and null without one", async () => {
    const p = await load();
    expect(await p.saveDialog({ defaultPath: "x.csv" })).toBeNull();
    const hook = vi.fn(async (kind: string) => (kind === "open" ? ["/a.xlsx", "/b.xlsx"] : "/tmp/x.csv"));
    window.__TALLYROOK_TEST_DIALOG__ = hook;
    expect(await p.openDialog({ multiple: true })).toEqual(["/a.xlsx", "/b.xlsx"]);
    expect(await p.saveDialog({ defaultPath: "x.csv" })).toBe("/tmp/x.csv");
    await p.messageDialog("เสร็จแล้ว");
    expect(hook.mock.calls).toEqual([
      ["open", { multiple: true }],
      ["save", { defaultPath: "x.csv" }],
      ["message", "เสร็จแล้ว"],
    ]);
  });

  it("delivers events to this page and to other pages, until unlistened", async () => {
    const p = await load();
    const heard: unknown[] = [];
    const unlisten = await p.listen("ranking-display:show", (e) => heard.push(e.payload));
    await p.listen("other", () => heard.push("wrong event"));

    const otherPage = new BroadcastChannel("tallyrook:events");
    const relayed = new Promise((resolve) => (otherPage.onmessage = (m) => resolve(m.data)));
    await p.emit("ranking-display:show", { date: "2025-01-02", skipped: undefined });
    expect(heard).toEqual([{ date: "2025-01-02" }]);
    expect(await relayed).toEqual({ event: "ranking-display:show", payload: { date: "2025-01-02" } });

    const delivered = new Promise<void>((resolve) => {
      void p.listen("ranking-display:show", () => resolve());
    });
    otherPage.postMessage({ event: "ranking-display:show", payload: 7 });
    await delivered;
    expect(heard).toEqual([{ date: "2025-01-02" }, 7]);

    unlisten();
    await p.emit("ranking-display:show", 8);
    expect(heard).toEqual([{ date: "2025-01-02" }, 7]);
    otherPage.close();
  });

  it("finds other pages by label and runs window operations on them", async () => {
    const p = await load();
    // Another page of the origin, labelled "ranking-display", as the transport sees it.
    const other = new BroadcastChannel("tallyrook:windows");
    const ops: unknown[] = [];
    other.onmessage = ({ data }) => {
      if (data.kind === "ping") other.postMessage({ kind: "pong", id: data.id, label: "ranking-display" });
      if (data.kind === "op" && data.label === "ranking-display") {
        ops.push([data.op, data.value]);
        other.postMessage({ kind: "done", id: data.id, ok: data.op !== "set_fullscreen", value: data.op === "is_fullscreen" ? true : "no gesture" });
      }
    };
    expect((await p.getAllWindows()).map((w) => w.label).sort()).toEqual(["main", "ranking-display"]);
    const display = await p.findWindow("ranking-display");
    expect(await p.findWindow("ranking-display-1")).toBeNull();
    await display!.setFocus();
    expect(await display!.isFullscreen()).toBe(true);
    await expect(display!.setFullscreen(true)).rejects.toBe("no gesture");
    await display!.close();
    expect(ops).toEqual([["set_focus", undefined], ["is_fullscreen", undefined], ["set_fullscreen", true], ["close", undefined]]);

    const taken = p.createWindow("ranking-display", { url: "index.html?view=ranking-display" });
    const payload = await new Promise((resolve) => taken.onCreationError((e) => resolve(e.payload)));
    expect(payload).toBe("a window with the label ranking-display already exists");
    other.close();
  });
});
