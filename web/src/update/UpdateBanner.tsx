import { useEffect, useState } from "react";
import { errorText } from "../platform/error-text";
import { useSaveOnce } from "../widgets/useSaveOnce";
import { downloadUpdate, formatMegabytes, installDownloadedUpdate, UPDATE_CHECK_INTERVAL_MS } from "./update-client";
import { dismissUpdate, runUpdateCheck } from "./update-store";
import { useUpdateStore } from "./useUpdateStore";

export const installQuestion = (version: string) =>
  `อัปเดตเป็นเวอร์ชัน ${version}?\n\nโปรแกรมจะปิดแล้วเปิดใหม่เอง — ข้อมูลไม่หาย แต่ช่องที่พิมพ์ค้างไว้และยังไม่ได้บันทึกจะหาย`;

/**
 * The blue bar above every page that offers a newer version. It checks once when it first
 * shows and then every 30 minutes while it stays; "อัปเดตเลย" downloads the offered program
 * with a progress line and installs it, after which the program starts anew.
 */
export function UpdateBanner() {
  const { info, dismissedVersion } = useUpdateStore();
  const [progress, setProgress] = useState<number | null>(null);
  const [installing, setInstalling] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const updating = useSaveOnce();

  useEffect(() => {
    void runUpdateCheck(false);
    const timer = window.setInterval(() => void runUpdateCheck(false), UPDATE_CHECK_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, []);

  if (info === null || (info.version === dismissedVersion && progress === null)) return null;

  const update = async () => {
    if (!window.confirm(installQuestion(info.version))) return;
    setFailure(null);
    setProgress(0);
    try {
      const bytes = await downloadUpdate(info, setProgress);
      setInstalling(true);
      await installDownloadedUpdate(bytes);
    } catch (cause) {
      setFailure(errorText(cause));
      setProgress(null);
      setInstalling(false);
    }
  };

  return (
    <div className="flex flex-wrap items-center gap-4 bg-blue-700 px-6 py-2 text-sm text-white">
      <div className="min-w-0 flex-1">
        <span className="font-semibold">มีเวอร์ชันใหม่ {info.version}</span>
        {info.notes ? <span className="text-white/80"> — {info.notes}</span> : null}
        {failure !== null && <div className="mt-1 text-amber-200">{failure}</div>}
      </div>
      {installing ? (
        <span className="py-1">กำลังติดตั้ง แล้วจะเปิดใหม่เอง...</span>
      ) : progress !== null ? (
        <span className="py-1">
          กำลังดาวน์โหลด {Math.round(progress * 100)}% ({formatMegabytes(info.size)})
        </span>
      ) : (
        <>
          <button
            type="button"
            className="rounded bg-white px-4 py-1 font-semibold text-blue-800 hover:bg-blue-50"
            onClick={() => updating.run(update)}
          >
            อัปเดตเลย
          </button>
          <button type="button" className="text-white/80 underline hover:text-white" onClick={dismissUpdate}>
            ไว้ทีหลัง
          </button>
        </>
      )}
    </div>
  );
}
