/**
 * The text a failure is shown by: an error object's message; any other value (the shell
 * delivers a command's failure as a plain text) converted to text unchanged.
 */
export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}
