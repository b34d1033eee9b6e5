// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { printPage } from "../platform/platform";
import { deferred } from "../widgets/test-deferred";
import { PAPER_ATTRIBUTE } from "./page-layout";
import { printOnPaper } from "./print";

vi.mock("../platform/platform", () => ({ printPage: vi.fn(), dataReadsUnderWay: () => 0 }));

afterEach(() => {
  document.body.innerHTML = "";
  vi.mocked(printPage).mockReset();
});

describe("a print", () => {
  it("puts the page back as soon as the engine has printed it, and ends with the shell's answer", async () => {
    document.body.innerHTML = "<main><table><tbody><tr><td>1</td></tr></tbody></table></main>";
    document.title = "Tallyrook";
    const answer = deferred<void>();
    vi.mocked(printPage).mockReturnValue(answer.promise);
    const print = printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, (answer) => answer);
    let outcome: unknown = null;
    print.catch((failure: unknown) => (outcome = failure));
    await vi.waitFor(() => expect(printPage).toHaveBeenCalled());
    expect(document.title).toBe("ชิงแชมป์ - รายชื่อ");
    expect(document.documentElement.hasAttribute(PAPER_ATTRIBUTE)).toBe(true);

    // The engine has printed; the file is still being written to a slow share.
    window.dispatchEvent(new Event("afterprint"));
    expect(document.title).toBe("Tallyrook");
    expect(document.documentElement.hasAttribute(PAPER_ATTRIBUTE)).toBe(false);

    // Its failure, however late, is the print's.
    answer.reject("the page could not be printed: no space left on device");
    await expect(print).rejects.toBe("the page could not be printed: no space left on device");
    expect(outcome).toBe("the page could not be printed: no space left on device");
    expect(document.title).toBe("Tallyrook");
  });
});
