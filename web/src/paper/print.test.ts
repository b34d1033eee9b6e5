// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { holdInputForPrint, printPage } from "../platform/platform";
import { deferred } from "../widgets/test-deferred";
import { PAPER_ATTRIBUTE } from "./page-layout";
import { pageHeldForPrint, printOnPaper, whenPageFree } from "./print";
import { WAIT } from "../test-setup";

vi.mock("../platform/platform", () => ({
  printPage: vi.fn(),
  dataReadsUnderWay: () => 0,
  holdInputForPrint: vi.fn(() => Promise.resolve()),
}));

// What the page's layout for paper says went wrong, as it lays the page out (none by default).
let layoutFault: string | null = null;
vi.mock("./paper", async (original) => {
  const paper = await original<typeof import("./paper")>();
  return {
    ...paper,
    layOutForPaper: async (...args: Parameters<typeof paper.layOutForPaper>) => ({
      ...(await paper.layOutForPaper(...args)),
      ...(layoutFault === null ? {} : { fault: layoutFault }),
    }),
  };
});

afterEach(() => {
  document.body.innerHTML = "";
  layoutFault = null;
  vi.mocked(printPage).mockReset();
  vi.mocked(holdInputForPrint).mockReset().mockResolvedValue(undefined);
});

const LIST = "<main><table><tbody><tr><td>1</td></tr></tbody></table></main>";
// The shell's answer, as it comes, for the prints whose close of the window is not looked at here.
const untracked = (answer: Promise<void>) => answer;

describe("a print", () => {
  it("puts the page back as soon as the engine has printed it, and ends with the shell's answer", async () => {
    document.body.innerHTML = LIST;
    document.title = "Tallyrook";
    const answer = deferred<void>();
    vi.mocked(printPage).mockReturnValue(answer.promise);
    const print = printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, untracked);
    let outcome: unknown = null;
    print.catch((failure: unknown) => (outcome = failure));
    await vi.waitFor(() => expect(printPage).toHaveBeenCalled(), WAIT);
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

  it("sends why the page could not be laid out for paper with the print, which prints it as it is", async () => {
    document.body.innerHTML = LIST;
    layoutFault = "the page could not be laid out for paper: the page was still changing after 60 s";
    vi.mocked(printPage).mockResolvedValue(undefined);
    await printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", { orientation: "landscape", margin: 6 }, untracked);
    expect(printPage).toHaveBeenCalledWith(
      { orientation: "landscape", margin: 6 },
      "ชิงแชมป์ - รายชื่อ",
      "the page could not be laid out for paper: the page was still changing after 60 s",
    );
  });

  // The page chosen meanwhile (another page, another tournament) waits for the print to let go.
  it.each([
    { end: "the engine has printed it", answer: undefined, afterprint: true },
    { end: "its dialog was cancelled", answer: undefined, afterprint: false },
    { end: "it failed", answer: "the page could not be printed: no printer", afterprint: false },
  ])("holds the page from the press until $end", async ({ answer, afterprint }) => {
    document.body.innerHTML = LIST;
    const shell = deferred<void>();
    vi.mocked(printPage).mockReturnValue(shell.promise);
    const print = printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, untracked).catch(() => undefined);
    expect(pageHeldForPrint()).toBe(true);
    const chosen: string[] = [];
    whenPageFree(() => chosen.push("/ranking"));
    await vi.waitFor(() => expect(printPage).toHaveBeenCalled(), WAIT);
    expect(chosen).toEqual([]);

    if (afterprint) window.dispatchEvent(new Event("afterprint"));
    else if (answer === undefined) shell.resolve();
    else shell.reject(answer);
    await vi.waitFor(() => expect(chosen).toEqual(["/ranking"]), WAIT);
    // Whatever puts the page back first, it lets go once.
    shell.resolve();
    await print;
    expect(pageHeldForPrint()).toBe(false);
    whenPageFree(() => chosen.push("/budget"));
    expect(chosen).toEqual(["/ranking", "/budget"]);
  });

  it("holds the page and the window's input from the press, while the page draws what it prints too", async () => {
    document.body.innerHTML = LIST;
    vi.mocked(printPage).mockResolvedValue(undefined);
    const steps: string[] = [];
    vi.mocked(holdInputForPrint).mockImplementation(async (how) => void steps.push(`input ${how}`));
    const chosen: string[] = [];
    const print = printOnPaper("ชิงแชมป์ - ใบลงทะเบียน", "ชิงแชมป์ - ใบลงทะเบียน", undefined, untracked, async () => {
      steps.push("sheets drawn");
      whenPageFree(() => chosen.push("/ranking"));
      return () => steps.push("sheets taken away");
    });
    await print;
    expect(chosen).toEqual(["/ranking"]);
    // The input waits while the page stands, is dropped over the print view, and goes once the
    // page is back; the sheets go before the page lets go.
    expect(steps).toEqual([
      "input page",
      "sheets drawn",
      "input paper",
      "input page",
      "sheets taken away",
      "input free",
    ]);
  });

  it("is over only once the window has handed over the input it held: a press handed over then is that print", async () => {
    document.body.innerHTML = LIST;
    vi.mocked(printPage).mockResolvedValue(undefined);
    const handedOver = deferred<void>();
    vi.mocked(holdInputForPrint).mockImplementation((how) => (how === "free" ? handedOver.promise : Promise.resolve()));
    const first = printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, untracked);
    await vi.waitFor(() => expect(holdInputForPrint).toHaveBeenCalledWith("free"), WAIT);
    expect(pageHeldForPrint()).toBe(false);
    // Return on the print button, typed while it printed, reaches the page now.
    expect(printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, untracked)).toBe(first);
    handedOver.resolve();
    await first;
    expect(printPage).toHaveBeenCalledTimes(1);
    vi.mocked(holdInputForPrint).mockImplementation(() => Promise.resolve());
    await printOnPaper("ชิงแชมป์ - รายชื่อ", "ชิงแชมป์ - รายชื่อ", undefined, untracked);
    expect(printPage).toHaveBeenCalledTimes(2);
  });

  it("prints another print asked for while one runs after it, not never", async () => {
    document.body.innerHTML = LIST;
    const first = deferred<void>();
    vi.mocked(printPage).mockReturnValueOnce(first.promise).mockResolvedValue(undefined);
    const cards = printOnPaper("ชิงแชมป์ - ใบบันทึกคะแนน", "ใบบันทึกคะแนน", undefined, untracked);
    await vi.waitFor(() => expect(printPage).toHaveBeenCalledTimes(1), WAIT);
    const signIn = printOnPaper("ชิงแชมป์ - ใบลงทะเบียน", "ใบลงทะเบียน", undefined, untracked);
    expect(signIn).not.toBe(cards);
    first.resolve();
    await signIn;
    expect(vi.mocked(printPage).mock.calls.map((call) => call[1])).toEqual(["ใบบันทึกคะแนน", "ใบลงทะเบียน"]);
  });
});
