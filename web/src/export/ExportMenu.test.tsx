// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { todayThaiLong } from "../domain/dates";
import type { Tournament } from "../domain/records";
import { tournamentRecord } from "../domain/test-fixtures";
import { dataReadsUnderWay, invoke, onCloseRequested, printPage, saveDialog, type CloseRequestInfo } from "../platform/platform";
import { useTournaments } from "../tournaments/useTournaments";
import { PageWritesProvider, UnshownCloseWaitNotes } from "../widgets/CloseWaitNote";
import { deferred } from "../widgets/test-deferred";
import { printDocument } from "./export-flows";
import { EXPORT_CLOSE_TEXTS, EXPORT_FAILED_PREFIX, MENU_BUSY_LABEL, todayUtcIso } from "./export-texts";
import { ExportMenu, type ExportMenuProps } from "./ExportMenu";
import { PrintHeader } from "./PrintHeader";
import { usePrintDocument } from "./useExportFlows";
import { WAIT } from "../test-setup";

vi.mock("../platform/platform", () => ({
  invoke: vi.fn(),
  printPage: vi.fn(),
  holdInputForPrint: () => Promise.resolve(),
  dataReadsUnderWay: vi.fn(() => 0),
  saveDialog: vi.fn(),
  onCloseRequested: vi.fn(() => () => {}),
}));
vi.mock("../tournaments/useTournaments", () => ({ useTournaments: vi.fn() }));

const invokeMock = vi.mocked(invoke);
const saveDialogMock = vi.mocked(saveDialog);
const tournament = tournamentRecord({ name: "ชิงแชมป์ลำปาง", venue: "สนามกลาง" });

/** The tournament context with this current tournament (the toolkit reads nothing else). */
function currentTournament(current: Tournament | null) {
  vi.mocked(useTournaments).mockReturnValue({ current } as ReturnType<typeof useTournaments>);
}

beforeEach(() => {
  currentTournament(tournament);
  invokeMock.mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  document.body.innerHTML = "";
  vi.clearAllMocks();
});

/** A page with one results table in its main element and the menu in its heading. */
function renderPage(props: Partial<ExportMenuProps> = {}, table = true) {
  const main = document.createElement("main");
  document.body.append(main);
  render(
    <div>
      <ExportMenu title="ผลการแข่งขัน" subtitle="วันที่ 1" {...props} />
      {table && (
        <div className="bg-white">
          <h2>ประเภทชาย</h2>
          <table>
            <thead>
              <tr>
                <th>อันดับ</th>
                <th>ชื่อ</th>
                <th>รวม</th>
              </tr>
            </thead>
            <tbody>
              <tr>
                <td>1</td>
                <td>สมชาย, ใจดี</td>
                <td>1,020</td>
              </tr>
            </tbody>
          </table>
        </div>
      )}
    </div>,
    { container: main },
  );
}

function openMenu() {
  fireEvent.click(screen.getByRole("button", { name: /Export ▾|กำลังส่งออก/ }));
}

async function choose(label: string) {
  openMenu();
  const item = screen.getAllByRole("menuitem").find((b) => b.textContent!.includes(label))!;
  await act(async () => item.click());
  // A print first waits for the page to settle.
  if (label === "PDF") await vi.waitFor(() => expect(screen.queryByText(MENU_BUSY_LABEL)).toBeNull(), WAIT);
}

const status = () => screen.queryByRole("status");
const untracked = (answer: Promise<void>) => answer;

describe("ExportMenu", () => {
  it("offers PDF and Excel by default and the chosen formats always as PDF, Excel, CSV", () => {
    renderPage();
    openMenu();
    expect(screen.getAllByRole("menuitem").map((b) => b.textContent)).toEqual([
      "📄PDFพิมพ์ หรือบันทึกเป็นไฟล์ PDF",
      "📊Excelไฟล์ .xlsx เอาไปแก้/คำนวณต่อได้",
    ]);
    cleanup();
    renderPage({ formats: ["csv", "pdf"] });
    openMenu();
    expect(screen.getAllByRole("menuitem").map((b) => b.textContent!.slice(0, 5))).toEqual(["📄PDF", "🧾CSV"]);
  });

  it("saves the page's tables and extra sheets as a workbook under a proposed name", async () => {
    saveDialogMock.mockResolvedValue("/home/a/ผลวันแรก");
    renderPage({ extraSheets: () => [{ name: "เงินรางวัล", headers: [], rows: [["รวม", 5000]] }] });
    await choose("Excel");

    const date = todayUtcIso();
    expect(saveDialogMock).toHaveBeenCalledWith({
      defaultPath: `ชิงแชมป์ลำปาง - ผลการแข่งขัน - ${date}.xlsx`,
      filters: [{ name: "Excel", extensions: ["xlsx"] }],
    });
    const lines = (name: string) => [`ผลการแข่งขัน — ${name}`, "ชิงแชมป์ลำปาง · สนามกลาง · วันที่ 1", `ส่งออกเมื่อ ${todayThaiLong()}`];
    expect(invokeMock).toHaveBeenCalledWith("export_xlsx", {
      path: "/home/a/ผลวันแรก.xlsx",
      sheets: [
        { name: "ประเภทชาย", title: lines("ประเภทชาย"), headers: ["อันดับ", "ชื่อ", "รวม"], rows: [[1, "สมชาย, ใจดี", 1020]] },
        { name: "เงินรางวัล", title: lines("เงินรางวัล"), headers: [], rows: [["รวม", 5000]] },
      ],
    });
    expect(status()!.textContent).toBe("บันทึกแล้ว: ผลวันแรก.xlsx");
    expect(status()!.className).toContain("text-green");
  });

  it("saves the CSV text of the tables that have rows", async () => {
    saveDialogMock.mockResolvedValue("C:\\ผล\\วันแรก.CSV");
    currentTournament(null);
    renderPage({ formats: ["csv"], extraSheets: () => [{ name: "ว่าง", headers: ["ก"], rows: [] }] });
    await choose("CSV");
    expect(saveDialogMock).toHaveBeenCalledWith({
      defaultPath: `ผลการแข่งขัน - ${todayUtcIso()}.csv`,
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    expect(invokeMock).toHaveBeenCalledWith("export_csv", {
      path: "C:\\ผล\\วันแรก.CSV",
      content: 'อันดับ,ชื่อ,รวม\r\n1,"สมชาย, ใจดี",1020\r\n',
    });
    expect(status()!.textContent).toBe("บันทึกแล้ว: วันแรก.CSV");
  });

  it("says there is nothing to export without opening the dialog", async () => {
    renderPage({ formats: ["excel", "csv"], extraSheets: () => [{ name: "ว่าง", headers: [], rows: [] }] }, false);
    for (const label of ["Excel", "CSV"]) {
      await choose(label);
      expect(status()!.textContent).toBe("ไม่มีข้อมูลให้ส่งออก");
      expect(status()!.className).toContain("text-red");
    }
    expect(saveDialogMock).not.toHaveBeenCalled();
  });

  it("shows a command's failure in red, and a cancelled dialog clears the line and says nothing", async () => {
    saveDialogMock.mockResolvedValue("/home/a/x.xlsx");
    invokeMock.mockRejectedValue("บันทึกไฟล์ Excel ไม่สำเร็จ (Error creating output xlsx file) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน");
    renderPage();
    await choose("Excel");
    expect(status()!.textContent).toBe(
      "ส่งออกไม่สำเร็จ: บันทึกไฟล์ Excel ไม่สำเร็จ (Error creating output xlsx file) — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน",
    );
    expect(status()!.className).toContain("text-red");

    saveDialogMock.mockResolvedValue(null);
    await choose("Excel");
    expect(status()).toBeNull();
    expect(invokeMock).toHaveBeenCalledTimes(1);
  });

  it("is disabled and says so while a flow runs", async () => {
    let answer!: (path: string | null) => void;
    saveDialogMock.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    renderPage();
    await choose("Excel");
    const button = screen.getByRole("button", { name: "กำลังส่งออก..." });
    expect(button).toHaveProperty("disabled", true);
    await act(async () => answer(null));
    expect(screen.getByRole("button", { name: "Export ▾" })).toHaveProperty("disabled", false);
  });

  it("keeps its window, saying so, while the chosen file is being saved, also once its page was left", async () => {
    const closeHandlers: ((request: CloseRequestInfo) => Promise<unknown>)[] = [];
    vi.mocked(onCloseRequested).mockImplementation((handler) => {
      closeHandlers.push(handler);
      return () => {};
    });
    let answer!: (path: string | null) => void;
    saveDialogMock.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    let saved!: (value: null) => void;
    invokeMock.mockReturnValue(new Promise((resolve) => (saved = resolve)));
    // The frame holds the page's writes; the page with the menu comes and goes.
    const main = document.createElement("main");
    document.body.append(main);
    const frame = (page: boolean) => (
      <PageWritesProvider>
        <UnshownCloseWaitNotes />
        {page && <ExportMenu title="ผลการแข่งขัน" />}
        <table>
          <tbody>
            <tr>
              <td>1</td>
            </tr>
          </tbody>
        </table>
      </PageWritesProvider>
    );
    const { rerender } = render(frame(true), { container: main });
    expect(closeHandlers).toHaveLength(1);
    const close = (ending = false) => closeHandlers[0]({ ending });
    await choose("Excel");
    // While the dialog is up, nothing is being written: a close goes.
    await expect(close()).resolves.toBeUndefined();
    await act(async () => answer("/media/usb/ผล"));
    // The official goes to another page: the export goes on without its menu.
    rerender(frame(false));
    expect(screen.queryByRole("button", { name: /Export ▾|กำลังส่งออก/ })).toBeNull();
    let closed = "waits";
    await act(async () => void close().then(() => (closed = "goes")));
    expect(closed).toBe("waits");
    expect(screen.getByText(EXPORT_CLOSE_TEXTS.waiting)).toBeTruthy();
    // When the program ends, the page waits for nothing (the program ends within its own bound).
    await expect(close(true)).resolves.toBeUndefined();
    await act(async () => saved(null));
    expect(closed).toBe("goes");
    expect(screen.queryByText(EXPORT_CLOSE_TEXTS.waiting)).toBeNull();
  });

  it("keeps its window while the shell prints to the file chosen, until the file is written or the print failed, saying so", async () => {
    const closeHandlers: ((request: CloseRequestInfo) => Promise<unknown>)[] = [];
    vi.mocked(onCloseRequested).mockImplementation((handler) => {
      closeHandlers.push(handler);
      return () => {};
    });
    const failure = "the page could not be printed to /media/usb/ผล.pdf: No space left on device (os error 28)";
    for (const [how, settle] of [
      ["written", (answer: ReturnType<typeof deferred<void>>) => answer.resolve()],
      ["failed", (answer: ReturnType<typeof deferred<void>>) => answer.reject(failure)],
    ] as const) {
      cleanup();
      closeHandlers.length = 0;
      vi.mocked(printPage).mockClear();
      const answer = deferred<void>();
      vi.mocked(printPage).mockReturnValue(answer.promise);
      // One print at a time: this one ends, whatever becomes of the test.
      onTestFinished(() => answer.resolve());
      const main = document.createElement("main");
      document.body.replaceChildren(main);
      render(
        <PageWritesProvider>
          <ExportMenu title="ผลการแข่งขัน" />
        </PageWritesProvider>,
        { container: main },
      );
      const close = () => closeHandlers[0]({ ending: false });
      // A read of the page's data under way keeps the page from settling, and so from printing,
      // however long the click takes.
      vi.mocked(dataReadsUnderWay).mockReturnValue(1);
      onTestFinished(() => void vi.mocked(dataReadsUnderWay).mockReturnValue(0));
      openMenu();
      await act(async () => screen.getAllByRole("menuitem")[0].click());
      // The page is still being laid out for paper: the print has not begun, and a close goes.
      expect(printPage).not.toHaveBeenCalled();
      await expect(close()).resolves.toBeUndefined();
      vi.mocked(dataReadsUnderWay).mockReturnValue(0);
      await vi.waitFor(() => expect(printPage).toHaveBeenCalled(), WAIT);
      let closed = "waits";
      await act(async () => void close().then(() => (closed = "goes"), () => (closed = "stays")));
      expect(closed, how).toBe("waits");
      expect(screen.getByText(EXPORT_CLOSE_TEXTS.waiting)).toBeTruthy();
      await act(async () => settle(answer));
      if (how === "written") {
        expect(closed).toBe("goes");
        expect(screen.queryByText(EXPORT_CLOSE_TEXTS.waiting)).toBeNull();
      } else {
        expect(closed).toBe("stays");
        expect(screen.getByRole("alert").textContent).toBe(EXPORT_CLOSE_TEXTS.failed);
        expect(status()!.textContent).toBe(EXPORT_FAILED_PREFIX + failure);
      }
    }
  });

  it("keeps its window for a print of a page's own button too, saying so above the page where no menu stands", async () => {
    const closeHandlers: ((request: CloseRequestInfo) => Promise<unknown>)[] = [];
    vi.mocked(onCloseRequested).mockImplementation((handler) => {
      closeHandlers.push(handler);
      return () => {};
    });
    const answer = deferred<void>();
    vi.mocked(printPage).mockReturnValue(answer.promise);
    // One print at a time: this one ends, whatever becomes of the test.
    onTestFinished(() => answer.resolve());
    function PrintButton() {
      const print = usePrintDocument();
      return (
        <button type="button" onClick={() => void print({ tournament: "ชิงแชมป์ลำปาง", kind: ["ใบบันทึกคะแนน"] })}>
          🖨️
        </button>
      );
    }
    const main = document.createElement("main");
    document.body.append(main);
    render(
      <PageWritesProvider>
        <UnshownCloseWaitNotes />
        <PrintButton />
      </PageWritesProvider>,
      { container: main },
    );
    await act(async () => screen.getByRole("button", { name: "🖨️" }).click());
    await vi.waitFor(() => expect(printPage).toHaveBeenCalled(), WAIT);
    let closed = "waits";
    await act(async () => void closeHandlers[0]({ ending: false }).then(() => (closed = "goes")));
    expect(closed).toBe("waits");
    expect(screen.getByText(EXPORT_CLOSE_TEXTS.waiting)).toBeTruthy();
    await act(async () => answer.resolve());
    expect(closed).toBe("goes");
  });

  it("prints under a document title naming the export and puts the title back, also after a failure", async () => {
    document.title = "Tallyrook";
    const titles: string[] = [];
    const print = vi.mocked(printPage).mockImplementation(async () => void titles.push(document.title));
    renderPage();
    await choose("PDF");
    // The general print page (no layout of its own), proposing the title as the file name.
    expect(print).toHaveBeenCalledWith(undefined, `ชิงแชมป์ลำปาง - ผลการแข่งขัน - ${todayUtcIso()}`, undefined);
    expect(titles).toEqual([`ชิงแชมป์ลำปาง - ผลการแข่งขัน - ${todayUtcIso()}`]);
    expect(document.title).toBe("Tallyrook");
    expect(status()).toBeNull();

    print.mockRejectedValue("print unavailable");
    await choose("PDF");
    expect(document.title).toBe("Tallyrook");
    expect(status()!.textContent).toBe("ส่งออกไม่สำเร็จ: print unavailable");
  });

  it("takes a print asked for while one is under way as that one print", async () => {
    const answer = deferred<void>();
    const print = vi.mocked(printPage).mockReturnValue(answer.promise);
    const name = { tournament: "ชิงแชมป์ลำปาง", kind: ["ประกาศผล"] };
    const first = printDocument(name, undefined, untracked);
    const second = printDocument(name, undefined, untracked);
    await vi.waitFor(() => expect(print).toHaveBeenCalledTimes(1), WAIT);
    answer.resolve();
    await Promise.all([first, second]);
    expect(print).toHaveBeenCalledTimes(1);

    print.mockResolvedValue(undefined);
    await printDocument(name, undefined, untracked);
    expect(print).toHaveBeenCalledTimes(2);
  });
});

describe("PrintHeader", () => {
  it("shows product, print date, title and the tournament line only in print", () => {
    render(<PrintHeader title="รายชื่อนักกีฬา" subtitle="12 คน" />);
    const header = screen.getByRole("banner");
    expect(header.className).toMatch(/(^| )hidden( |$)/);
    expect(header.className).toContain("print:block");
    expect(header.textContent).toBe(`Tallyrookพิมพ์เมื่อ ${todayThaiLong()}รายชื่อนักกีฬาชิงแชมป์ลำปาง · สนามกลาง · 12 คน`);

    cleanup();
    currentTournament({ ...tournament, venue: null });
    render(<PrintHeader title="อันดับ" />);
    expect(screen.getByRole("banner").textContent).toBe(`Tallyrookพิมพ์เมื่อ ${todayThaiLong()}อันดับชิงแชมป์ลำปาง`);
  });
});
