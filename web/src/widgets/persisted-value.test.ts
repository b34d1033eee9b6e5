// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readPersistedValue } from "./persisted-value";
import { usePersistedState } from "./usePersistedState";

const isText = (v: unknown) => typeof v === "string";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("readPersistedValue", () => {
  it.each([
    ["a valid stored value", '"B"', isText, "B"],
    ["an object value", '{"a":[1,2]}', () => true, { a: [1, 2] }],
    ["text that is not JSON", "{oops", () => true, "fallback"],
    ["a value the validator refuses", "42", isText, "fallback"],
    [
      "a validator that throws",
      '"B"',
      () => {
        throw new Error("bad");
      },
      "fallback",
    ],
  ])("%s", (_name, stored, validate, expected) => {
    localStorage.setItem("groups:t1:type", stored);
    expect(readPersistedValue("groups:t1:type", "fallback", validate)).toEqual(expected);
  });

  it("gives the fallback for a missing entry and never reads without a key", () => {
    localStorage.setItem("", '"stored under the empty key"');
    const getItem = vi.spyOn(Storage.prototype, "getItem");
    expect(readPersistedValue("absent", "fallback", () => true)).toBe("fallback");
    getItem.mockClear();
    expect(readPersistedValue(null, "fallback", () => true)).toBe("fallback");
    expect(readPersistedValue("", "fallback", () => true)).toBe("fallback");
    expect(getItem).not.toHaveBeenCalled();
  });

  it("gives the fallback when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("storage unavailable");
    });
    expect(readPersistedValue("k", 7, () => true)).toBe(7);
  });
});

describe("usePersistedState", () => {
  it("shows the stored value on the first render and writes on every set, not before", () => {
    localStorage.setItem("p:t1:view", '"cards"');
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { result } = renderHook(() => usePersistedState("p:t1:view", "table", isText));
    expect(result.current[0]).toBe("cards");
    expect(setItem).not.toHaveBeenCalled();

    act(() => result.current[1]("table"));
    act(() => result.current[1]("table"));
    expect(setItem).toHaveBeenCalledTimes(2);
    expect(localStorage.getItem("p:t1:view")).toBe('"table"');
  });

  it("never stores the fallback by itself and overwrites an invalid stored text on the next set", () => {
    localStorage.setItem("p:t1:n", "not json");
    const { result } = renderHook(() => usePersistedState("p:t1:n", 1, (v) => typeof v === "number"));
    expect(result.current[0]).toBe(1);
    expect(localStorage.getItem("p:t1:n")).toBe("not json");
    act(() => result.current[1]((n) => n + 1));
    act(() => result.current[1]((n) => n + 1));
    expect(result.current[0]).toBe(3);
    expect(localStorage.getItem("p:t1:n")).toBe("3");
  });

  it("reads the new key's value in the very render that uses it, and back again", () => {
    localStorage.setItem("p:t1:type", '"ทีม"');
    localStorage.setItem("p:t2:type", '"คู่ผสม"');
    const seen: [string | null, string][] = [];
    const { result, rerender } = renderHook(({ key }) => {
      const state = usePersistedState(key, "บุคคล", isText);
      seen.push([key, state[0]]);
      return state;
    }, { initialProps: { key: "p:t1:type" as string | null } });

    rerender({ key: "p:t2:type" });
    expect(seen.every(([key, value]) => key !== "p:t2:type" || value === "คู่ผสม")).toBe(true);
    act(() => result.current[1]("บุคคล"));
    expect(localStorage.getItem("p:t2:type")).toBe('"บุคคล"');
    expect(localStorage.getItem("p:t1:type")).toBe('"ทีม"');

    rerender({ key: "p:t1:type" });
    expect(result.current[0]).toBe("ทีม");
  });

  it.each([null, ""])("keeps the value in memory only with the key %j", (key) => {
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { result } = renderHook(() => usePersistedState(key, "a"));
    act(() => result.current[1]("b"));
    expect(result.current[0]).toBe("b");
    expect(setItem).not.toHaveBeenCalled();
    expect(localStorage.length).toBe(0);
  });

  it("changes the value on screen when the write fails, and keeps one setter", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota exceeded");
    });
    const { result } = renderHook(() => usePersistedState("k", 0));
    const setter = result.current[1];
    act(() => setter(5));
    expect(result.current[0]).toBe(5);
    expect(result.current[1]).toBe(setter);
  });
});
