// The page's side of updating, the only side that uses the network: the manifest and the new
// program file are fetched from the update site, and the native side judges and installs them.

import type { UpdateInfo } from "../platform/commands";
import { updateSiteBaseUrl } from "../platform/platform";
import { checkUpdate, installUpdate } from "./api";

/** Time between two automatic checks. */
export const UPDATE_CHECK_INTERVAL_MS = 30 * 60 * 1000;

export const CHECK_OFFLINE_TEXT = "ต่ออินเทอร์เน็ตไม่ได้ — ตรวจการเชื่อมต่อแล้วลองใหม่";
export const DOWNLOAD_OFFLINE_TEXT = "ต่ออินเทอร์เน็ตไม่ได้ — ลองใหม่อีกครั้ง";
export const DOWNLOAD_TOO_LARGE_TEXT = "ไฟล์อัปเดตใหญ่กว่าที่ควรเป็น — ลองใหม่อีกครั้ง";
export const checkFailedText = (status: number) => `ตรวจอัปเดตไม่สำเร็จ (${status}) — ลองใหม่ภายหลัง`;
export const downloadFailedText = (status: number) => `โหลดไฟล์อัปเดตไม่สำเร็จ (${status})`;

/**
 * Fetches the manifest and hands its text, unread, to the native check: the offered update, or
 * null. An empty base address switches checking off (nothing is fetched). Rejects with a text.
 */
export async function checkForUpdate(base: string = updateSiteBaseUrl): Promise<UpdateInfo | null> {
  if (!base) return null;
  let response: Response;
  try {
    response = await fetch(base + "/download/update.json", { cache: "no-store" });
  } catch {
    throw CHECK_OFFLINE_TEXT;
  }
  if (!response.ok) throw checkFailedText(response.status);
  return checkUpdate(await response.text());
}

/**
 * Downloads the offered program file into room for exactly `info.size` bytes, reporting the
 * fraction received after every chunk. A body longer than that stops at the chunk that does not
 * fit; a shorter one is answered as received (the installation refuses it).
 */
export async function downloadUpdate(
  info: UpdateInfo,
  onProgress: (fraction: number) => void,
  base: string = updateSiteBaseUrl,
): Promise<Uint8Array> {
  let response: Response;
  try {
    response = await fetch(base + "/" + info.url, { cache: "no-store" });
  } catch {
    throw DOWNLOAD_OFFLINE_TEXT;
  }
  if (!response.ok || response.body === null) throw downloadFailedText(response.status);
  const bytes = new Uint8Array(info.size);
  let received = 0;
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (received + value.length > bytes.length) {
      void reader.cancel().catch(() => undefined);
      throw DOWNLOAD_TOO_LARGE_TEXT;
    }
    bytes.set(value, received);
    received += value.length;
    onProgress(received / info.size);
  }
  return bytes.subarray(0, received);
}

/** Installs the downloaded bytes; on success the program ends and the new version starts. */
export function installDownloadedUpdate(bytes: Uint8Array): Promise<null> {
  return installUpdate(bytes);
}

/** Bytes as mebibytes with one decimal: 15728640 → "15.0 MB". */
export function formatMegabytes(bytes: number): string {
  return (bytes / 1048576).toFixed(1) + " MB";
}
