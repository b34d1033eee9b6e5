// The argument keys of the command map (src/platform/commands.ts) against command-names.json,
// the one list of the commands with their keys that the native tests hold the native command
// table to. The type check holds the map to the list's names, but a JSON file's strings reach
// the type checker only as `string`, so the keys are compared here, with the checker's own view
// of each command's `args`: a key the map takes and the list lacks, or the other way round,
// would otherwise pass every check and fail only when the command runs. The web build runs it
// (vite.config.ts) and so does src/platform/command-keys.test.ts.

import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import ts from "typescript";

/** The raw-body type of a command that takes bytes, not an object: it has no argument keys. */
const BYTES = "Uint8Array";

/** The argument keys of every command of the map `Commands` in `commandsFile`, by name. */
function mapKeys(commandsFile: string): Map<string, string[]> {
  const program = ts.createProgram([commandsFile], {
    strict: true,
    noEmit: true,
    skipLibCheck: true,
    resolveJsonModule: true,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    target: ts.ScriptTarget.ES2021,
    types: [],
  });
  const checker = program.getTypeChecker();
  const source = program.getSourceFile(commandsFile);
  const map = source?.statements.find(
    (statement): statement is ts.InterfaceDeclaration =>
      ts.isInterfaceDeclaration(statement) && statement.name.text === "Commands",
  );
  if (!map) throw new Error(`${commandsFile} declares no interface Commands`);
  const keys = new Map<string, string[]>();
  for (const command of checker.getPropertiesOfType(checker.getTypeAtLocation(map))) {
    const args = checker.getTypeOfSymbolAtLocation(command, map).getProperty("args");
    if (!args) throw new Error(`${command.name} of the Commands map has no args`);
    const type = checker.getTypeOfSymbolAtLocation(args, map);
    keys.set(
      command.name,
      type.getSymbol()?.name === BYTES ? [] : checker.getPropertiesOfType(type).map((key) => key.name),
    );
  }
  return keys;
}

/**
 * One line per argument key that the map and the list do not share, naming the command and the
 * key; commands that only one of them names are left to the type check of their names. A folder
 * without commands.ts has no map to check.
 */
export function checkCommandKeys(platformFolder: string): string[] {
  const commandsFile = path.join(platformFolder, "commands.ts");
  if (!existsSync(commandsFile)) return [];
  const listed = new Map<string, string[]>(
    Object.entries(JSON.parse(readFileSync(path.join(platformFolder, "command-names.json"), "utf8"))),
  );
  const problems: string[] = [];
  for (const [command, taken] of mapKeys(commandsFile)) {
    const keys = listed.get(command);
    if (keys === undefined) continue;
    for (const key of taken.filter((k) => !keys.includes(k)))
      problems.push(`${command}: the Commands map takes the argument "${key}", which command-names.json does not list`);
    for (const key of keys.filter((k) => !taken.includes(k)))
      problems.push(`${command}: command-names.json lists the argument "${key}", which the Commands map does not take`);
  }
  return problems;
}
