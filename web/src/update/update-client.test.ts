import { afterEach, describe, expect, it, vi } from "vitest";
import type { UpdateInfo } from "../platform/commands";
import {
  CHECK_OFFLINE_TEXT,
  checkFailedText,
  checkForUpdate,
  DOWNLOAD_OFFLINE_TEXT,
  DOWNLOAD_TOO_LARGE_TEXT,
  downloadFailedText,
  downloadUpdate,
  formatMegabytes,
} from "./update-client";

const checkUpdate = vi.hoisted(() => vi.fn());
vi.mock("./api", () => ({ checkUpdate, installUpdate: vi.fn() }));

const fetchMock = vi.fn();
vi.stubGlobal("fetch", fetchMock);
afterEach(() => {
  fetchMock.mockReset();
  checkUpdate.mockReset();
});

const SITE = "https://updates.example";
const info = (size: number): UpdateInfo => ({ version: "0.8.0", date: "d", notes: null, url: "dl/t-0.8.0", size });

/** A response whose body arrives in these chunks. */
function chunked(chunks: number[][], status = 200): Response {
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(new Uint8Array(chunk));
      controller.close();
    },
  });
  return new Response(body, { status });
}

describe("checkForUpdate", () => {
  it("asks for nothing without an update site", async () => {
    expect(await checkForUpdate("")).toBeNull();
    expect(fetchMock).not.toHaveBeenCalled();
    expect(checkUpdate).not.toHaveBeenCalled();
  });

  it("hands the manifest text unread to the native check and answers its answer", async () => {
    fetchMock.mockResolvedValue(new Response("manifest text"));
    checkUpdate.mockResolvedValue(info(5));
    expect(await checkForUpdate(SITE)).toEqual(info(5));
    expect(fetchMock).toHaveBeenCalledWith(SITE + "/download/update.json", { cache: "no-store" });
    expect(checkUpdate).toHaveBeenCalledWith("manifest text");
  });

  it.each([
    ["no response", () => fetchMock.mockRejectedValue(new TypeError("Failed to fetch")), CHECK_OFFLINE_TEXT],
    ["a 404", () => fetchMock.mockResolvedValue(new Response("", { status: 404 })), checkFailedText(404)],
    [
      "a refused manifest",
      () => {
        fetchMock.mockResolvedValue(new Response("x"));
        checkUpdate.mockRejectedValue("ไฟล์รายการอัปเดตไม่ถูกต้อง");
      },
      "ไฟล์รายการอัปเดตไม่ถูกต้อง",
    ],
  ])("rejects %s with its text", async (_, arrange, text) => {
    arrange();
    await expect(checkForUpdate(SITE)).rejects.toBe(text);
  });
  it("writes the failed status in the text", () => {
    expect(checkFailedText(404)).toBe("ตรวจอัปเดตไม่สำเร็จ (404) — ลองใหม่ภายหลัง");
  });
});

describe("downloadUpdate", () => {
  it("fills the download chunk by chunk, reporting the fraction after each", async () => {
    fetchMock.mockResolvedValue(chunked([[1, 2, 3], [4], [5, 6, 7, 8]]));
    const progress: number[] = [];
    const bytes = await downloadUpdate(info(8), (f) => progress.push(f), SITE);
    expect([...bytes]).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
    expect(progress).toEqual([3 / 8, 4 / 8, 1]);
    expect(fetchMock).toHaveBeenCalledWith(SITE + "/dl/t-0.8.0", { cache: "no-store" });
  });

  it("stops at the first chunk that does not fit, and answers a short body as received", async () => {
    fetchMock.mockResolvedValue(chunked([[1, 2, 3], [4, 5, 6]]));
    const progress: number[] = [];
    await expect(downloadUpdate(info(5), (f) => progress.push(f), SITE)).rejects.toBe(DOWNLOAD_TOO_LARGE_TEXT);
    expect(progress).toEqual([3 / 5]);

    fetchMock.mockResolvedValue(chunked([[1, 2]]));
    expect([...(await downloadUpdate(info(5), () => undefined, SITE))]).toEqual([1, 2]);
  });

  it.each([
    ["no response", () => fetchMock.mockRejectedValue(new TypeError("Load failed")), DOWNLOAD_OFFLINE_TEXT],
    ["a 500", () => fetchMock.mockResolvedValue(chunked([[1]], 500)), downloadFailedText(500)],
    ["no body", () => fetchMock.mockResolvedValue(new Response(null, { status: 200 })), downloadFailedText(200)],
  ])("rejects %s with its text", async (_, arrange, text) => {
    arrange();
    await expect(downloadUpdate(info(5), () => undefined, SITE)).rejects.toBe(text);
  });
});

describe("formatMegabytes", () => {
  it.each([
    [15728640, "15.0 MB"],
    [0, "0.0 MB"],
    [1572864, "1.5 MB"],
  ])("%d bytes read %s", (bytes, text) => expect(formatMegabytes(bytes)).toBe(text));
});
