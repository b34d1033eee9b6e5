import { useEffect, useState } from "react";
import { errorText } from "../platform/error-text";
import { getAppVersion, updateSiteBaseUrl } from "../platform/platform";
import { runUpdateCheck } from "../update/update-store";
import { useUpdateStore } from "../update/useUpdateStore";

export const newVersionLine = (version: string) =>
  `มีเวอร์ชันใหม่ ${version} — กด "อัปเดตเลย" ที่แถบสีน้ำเงินด้านบน`;
export const UP_TO_DATE_LINE = "เป็นเวอร์ชันล่าสุดแล้ว";
/** In place of the check button in a build without an update site, which never checks. */
export const NO_UPDATE_CHECKS_LINE = "โปรแกรมชุดนี้ไม่ตรวจหาอัปเดต";

/**
 * The last block of the sidebar: the program's version, asked of the shell once (a failure
 * leaves the line out), and the button that checks for an update at once, with its result; a
 * build without an update site says instead that it does not check.
 */
export function SidebarFooter() {
  const [version, setVersion] = useState<string | null>(null);
  const [result, setResult] = useState<string | null>(null);
  const { checking } = useUpdateStore();
  useEffect(() => {
    let mounted = true;
    getAppVersion().then(
      (v) => mounted && setVersion(v),
      () => undefined,
    );
    return () => {
      mounted = false;
    };
  }, []);

  const check = async () => {
    setResult(null);
    try {
      const info = await runUpdateCheck(true);
      setResult(info ? newVersionLine(info.version) : UP_TO_DATE_LINE);
    } catch (failure) {
      setResult(errorText(failure));
    }
  };

  return (
    <div className="mt-8 space-y-1 border-t border-white/20 pt-4 text-xs text-white/70">
      {version !== null && <div className="pt-1">เวอร์ชัน {version}</div>}
      {updateSiteBaseUrl === "" ? (
        <div>{NO_UPDATE_CHECKS_LINE}</div>
      ) : (
        <button
          type="button"
          className="w-full rounded border border-white/40 px-3 py-1 text-white hover:bg-white/10 disabled:opacity-60"
          disabled={checking}
          onClick={() => void check()}
        >
          {checking ? "กำลังตรวจ..." : "ตรวจหาอัปเดต"}
        </button>
      )}
      {result !== null && <div className="text-white">{result}</div>}
    </div>
  );
}
