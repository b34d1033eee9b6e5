// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "./test-deferred";
import { useSaveOnce } from "./useSaveOnce";

afterEach(() => {
  // A new press ends what the last test left armed.
  fireEvent.mouseDown(document.body, { detail: 1 });
  fireEvent.keyDown(document.body, { key: "Shift" });
  cleanup();
});

/** A press of the pointer as the browser sends it: the count is its place in a double click. */
function pointerPress(target: Element, detail: number) {
  fireEvent.mouseDown(target, { detail });
  fireEvent.mouseUp(target, { detail });
  fireEvent.click(target, { detail });
}

/**
 * A form like the registration forms: its save empties it, and an "other" button (the next
 * row's "ลบ", say) takes the place of the save button once a save has gone through.
 */
function SaveForm({ save, other }: { save: () => Promise<void>; other: () => void }) {
  const saving = useSaveOnce();
  const [saved, setSaved] = useState(0);
  return (
    <>
      {saved > 0 && (
        <button type="button" onClick={other}>
          other
        </button>
      )}
      <form
        onSubmit={(e) => {
          e.preventDefault();
          saving.run(async () => {
            await save();
            setSaved((n) => n + 1);
          });
        }}
      >
        <input aria-label="name" />
        <button type="submit" aria-busy={saving.busy}>
          save
        </button>
      </form>
    </>
  );
}

/**
 * The promise rejections that nothing handled while `during` ran, collected in place of the test
 * runner's report of them.
 */
async function unhandledRejections(during: () => Promise<void>): Promise<unknown[]> {
  const seen: unknown[] = [];
  const collect = (reason: unknown) => seen.push(reason);
  const runner = process.listeners("unhandledRejection");
  process.removeAllListeners("unhandledRejection");
  process.on("unhandledRejection", collect);
  try {
    await during();
    // Node tells of an unhandled rejection once the microtasks have run.
    await new Promise((resolve) => setTimeout(resolve, 0));
  } finally {
    process.off("unhandledRejection", collect);
    for (const listener of runner) process.on("unhandledRejection", listener);
  }
  return seen;
}

/** A button whose press runs the save as it is, a promise or a throw. */
function SaveButton({ save }: { save: () => Promise<void> }) {
  const saving = useSaveOnce();
  return (
    <button type="button" aria-busy={saving.busy} onClick={() => saving.run(save)}>
      save
    </button>
  );
}

describe("useSaveOnce", () => {
  it("ignores presses while its save is in flight and takes the next press once it has settled", async () => {
    const answer = deferred<void>();
    const save = vi.fn(() => answer.promise);
    render(<SaveForm save={save} other={() => undefined} />);
    const button = screen.getByRole("button", { name: "save" });

    pointerPress(button, 1);
    expect(button.getAttribute("aria-busy")).toBe("true");
    pointerPress(button, 1);
    fireEvent.submit(button.closest("form")!);
    expect(save).toHaveBeenCalledTimes(1);

    await act(async () => answer.resolve());
    expect(button.getAttribute("aria-busy")).toBe("false");
    pointerPress(button, 1);
    expect(save).toHaveBeenCalledTimes(2);
  });

  it("drops the second click of a double click after a quick save, wherever it lands, until a new press", async () => {
    const save = vi.fn(async () => undefined);
    const other = vi.fn();
    render(<SaveForm save={save} other={other} />);
    const button = screen.getByRole("button", { name: "save" });

    pointerPress(button, 1);
    await act(async () => undefined);
    const otherButton = screen.getByRole("button", { name: "other" });
    // The rest of the double click: on the save button, and on what the save put in its way.
    pointerPress(button, 2);
    pointerPress(otherButton, 2);
    pointerPress(otherButton, 3);
    expect(fireEvent.dblClick(otherButton, { detail: 2 })).toBe(false);
    expect(save).toHaveBeenCalledTimes(1);
    expect(other).not.toHaveBeenCalled();

    // A new press goes through, and so does the second click of its own double click.
    pointerPress(otherButton, 1);
    pointerPress(otherButton, 2);
    expect(other).toHaveBeenCalledTimes(2);
  });

  it("drops the repeats of a held key after a save, and lets the next key press through", async () => {
    const save = vi.fn(async () => undefined);
    render(<SaveForm save={save} other={() => undefined} />);
    const box = screen.getByRole("textbox", { name: "name" });
    const seen = vi.fn();
    box.addEventListener("keydown", seen);

    fireEvent.submit(box.closest("form")!);
    await act(async () => undefined);
    // The repeats of a held Enter would submit the emptied form again.
    expect(fireEvent.keyDown(box, { key: "Enter", repeat: true })).toBe(false);
    expect(fireEvent.keyPress(box, { key: "Enter", charCode: 13, repeat: true })).toBe(false);
    expect(seen).not.toHaveBeenCalled();

    expect(fireEvent.keyDown(box, { key: "Enter" })).toBe(true);
    expect(fireEvent.keyDown(box, { key: "Enter", repeat: true })).toBe(true);
    expect(seen).toHaveBeenCalledTimes(2);
    expect(save).toHaveBeenCalledTimes(1);
  });

  const failure = new Error("บันทึกไม่สำเร็จ");
  it.each([
    ["fails", () => Promise.reject(failure)],
    [
      "throws before it has a promise",
      () => {
        throw failure;
      },
    ],
  ])("frees its control when its save %s, and leaves the failure unhandled for the save to show", async (_, failing) => {
    const save = vi.fn(failing);
    render(<SaveButton save={save} />);
    const button = screen.getByRole("button", { name: "save" });

    const unhandled = await unhandledRejections(async () => {
      pointerPress(button, 1);
      await act(async () => undefined);
      expect(button.getAttribute("aria-busy")).toBe("false");
      pointerPress(button, 1);
      await act(async () => undefined);
    });
    expect(save).toHaveBeenCalledTimes(2);
    expect(unhandled).toEqual([failure, failure]);
  });
});
