import { useSyncExternalStore } from "react";
import { getUpdateState, subscribeUpdateStore, type UpdateState } from "./update-store";

/** The page's update state; the component renders again on every change. */
export function useUpdateStore(): UpdateState {
  return useSyncExternalStore(subscribeUpdateStore, getUpdateState);
}
