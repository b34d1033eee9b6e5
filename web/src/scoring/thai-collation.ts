// Names are ordered as the web view's locale-aware comparison orders them for Thai ("th",
// default options). One collator serves every comparison: building one per call is slow.

const thai = new Intl.Collator("th");

export function compareThai(a: string, b: string): number {
  return thai.compare(a, b);
}
