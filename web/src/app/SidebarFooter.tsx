import { useEffect, useState } from "react";
import { getAppVersion } from "./platform";

/**
 * The last block of the sidebar: the program's version, asked of the shell once. A failure
 * leaves the version line out. The on-demand update check (its button and result line) belongs
 * to the self-update part of the program and is added to this block there.
 */
export function SidebarFooter() {
  const [version, setVersion] = useState<string | null>(null);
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
  return (
    <div className="mt-8 space-y-1 border-t border-white/20 pt-4 text-xs text-white/70">
      {version !== null && <div className="pt-1">เวอร์ชัน {version}</div>}
    </div>
  );
}
