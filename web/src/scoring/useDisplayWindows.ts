import { useCallback, useEffect, useRef } from "react";
import { uiConfig } from "../domain/config";
import type { Tournament } from "../domain/records";
import { errorText } from "../platform/error-text";
import { createWindow, emit, findWindow } from "../platform/platform";
import { readPersistedValue } from "../widgets/persisted-value";
import {
  ALL_DIVISIONS,
  DISPLAY_EVENT,
  DISPLAY_WINDOW_SIZE,
  displayAddress,
  displayOnDefault,
  displayOpenFailedText,
  displayWindowLabel,
  displayWindowOffset,
  displayWindowTitle,
  isBoolean,
  isDivisionList,
  rankingKey,
  type RankingDisplayState,
} from "./ranking-page";

export interface DisplayControlInput {
  tournament: Tournament | null;
  types: string[];
  selectedType: string;
  date: string;
  /** The live display settings of the selected type. */
  divisions: string[];
  displayOn: boolean;
  onError: (text: string) => void;
}

/**
 * The ranking page's hold on the display windows: which types are shown, the state sent to every
 * display, the display button (open, refresh and focus, or close a window per type), and the
 * state sent again whenever what the displays should show changes.
 */
export function useDisplayWindows(input: DisplayControlInput) {
  const { tournament, types, selectedType, date, divisions, displayOn } = input;
  const tournamentId = tournament?.id ?? null;

  const divisionsOf = useCallback(
    (type: string): string[] =>
      type === selectedType
        ? divisions
        : readPersistedValue(rankingKey(tournamentId, "display-divisions", type), [ALL_DIVISIONS], isDivisionList),
    [tournamentId, selectedType, divisions],
  );
  const shownTypes = types.filter((type) =>
    type === selectedType
      ? displayOn
      : readPersistedValue(rankingKey(tournamentId, "display-on", type), displayOnDefault(type), isBoolean),
  );

  const payload = useCallback((): RankingDisplayState => {
    const first = uiConfig.matchTypes[0];
    const divisionsByEvent: Record<string, string[]> = {};
    for (const type of types) divisionsByEvent[type] = divisionsOf(type);
    return {
      tournamentId: tournamentId ?? "",
      date,
      divisions: first === undefined ? [ALL_DIVISIONS] : divisionsOf(first),
      divisionsByEvent,
    };
  }, [tournamentId, date, types, divisionsOf]);

  const onError = useRef(input.onError);
  onError.current = input.onError;

  const openDisplays = useCallback(async () => {
    const state = payload();
    const configured = uiConfig.matchTypes;
    try {
      for (const [i, type] of types.entries()) {
        const label = displayWindowLabel(type, configured);
        const existing = await findWindow(label);
        if (!shownTypes.includes(type)) {
          if (existing) await existing.close();
          continue;
        }
        if (existing) {
          await emit(DISPLAY_EVENT, state);
          await existing.setFocus();
          continue;
        }
        const offset = displayWindowOffset(i);
        createWindow(label, {
          url: displayAddress(state, divisionsOf(type), type),
          title: displayWindowTitle(type, tournament?.name ?? ""),
          ...DISPLAY_WINDOW_SIZE,
          x: offset,
          y: offset,
        }).onCreationError((event) => onError.current(displayOpenFailedText(type, String(event.payload))));
      }
    } catch (failure) {
      onError.current(errorText(failure));
    }
  }, [payload, types, shownTypes, divisionsOf, tournament]);

  // What the displays show follows the page: tournament, date, format, type and its divisions.
  const open = tournament?.format === "open";
  const divisionsText = JSON.stringify(divisions);
  const latestPayload = useRef(payload);
  latestPayload.current = payload;
  useEffect(() => {
    if (!tournamentId) return;
    emit(DISPLAY_EVENT, latestPayload.current()).catch(() => undefined);
  }, [tournamentId, date, open, selectedType, divisionsText]);

  return { shownTypes, openDisplays };
}
