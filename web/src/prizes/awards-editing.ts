// What the awards page hands to its views: the name of the view shown, and the selected
// category's work with the page's save controls.

import type { AwardsChanges } from "./awards-changes";
import type { CategoryView } from "./awards-view";
import type { AwardsPageData } from "./useAwardsData";

/** The three views of the awards page. */
export type AwardsViewName = "winners" | "setup" | "gio";

/** What the views need of the page to edit the selected category and save. */
export interface AwardsEditing {
  view: CategoryView;
  page: AwardsPageData;
  /** Replaces one of the category's unsaved values (an edit unless it is the active sheet). */
  set<K extends keyof AwardsChanges>(
    map: K,
    value: AwardsChanges[K] extends ReadonlyMap<string, infer V> ? V : never,
  ): void;
  /** The page's save mark and its "บันทึก" button. */
  saveState: JSX.Element;
  saveButton: JSX.Element;
}
