// The argument keys of the command map against command-names.json (command-keys.ts), on the
// map itself and on a small fixture that shows what the check names.

import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { checkCommandKeys } from "../../command-keys";

// The checker reads the lib files first: no time limit, since a loaded machine takes what it takes.
describe("argument keys of the command map", { timeout: 0 }, () => {
  it("are the keys command-names.json lists", () => {
    expect(checkCommandKeys(path.dirname(fileURLToPath(import.meta.url)))).toEqual([]);
  });

  it("names the command and the key that the map and the list do not share", () => {
    const folder = mkdtempSync(path.join(tmpdir(), "tallyrook-command-keys-"));
    try {
      writeFileSync(
        path.join(folder, "commands.ts"),
        `type TournamentArg = { tournamentId: string };
        export interface Commands {
          get_things: { args: { tournamentID: string }; answer: null };
          save_thing: { args: TournamentArg & { name: string; note?: string | null }; answer: null };
          list_things: { args: Record<string, never>; answer: string[] };
          send_bytes: { args: Uint8Array; answer: null };
          only_in_map: { args: { x: number }; answer: null };
        }`,
      );
      writeFileSync(
        path.join(folder, "command-names.json"),
        JSON.stringify({
          get_things: ["tournamentId"],
          save_thing: ["tournamentId", "name", "note"],
          list_things: ["tournamentId"],
          send_bytes: [],
          only_in_list: ["y"],
        }),
      );
      expect(checkCommandKeys(folder)).toEqual([
        'get_things: the Commands map takes the argument "tournamentID", which command-names.json does not list',
        'get_things: command-names.json lists the argument "tournamentId", which the Commands map does not take',
        'list_things: command-names.json lists the argument "tournamentId", which the Commands map does not take',
      ]);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
