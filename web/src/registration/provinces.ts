// The provinces of Thailand as the registration page offers them, and the rules that turn what
// an official types into one canonical name.

/** The capital first, then the other 76 in Thai dictionary order. */
export const THAI_PROVINCES: readonly string[] = [
  "กรุงเทพมหานคร",
  "กระบี่",
  "กาญจนบุรี",
  "กาฬสินธุ์",
  "กำแพงเพชร",
  "ขอนแก่น",
  "จันทบุรี",
  "ฉะเชิงเทรา",
  "ชลบุรี",
  "ชัยนาท",
  "ชัยภูมิ",
  "ชุมพร",
  "เชียงราย",
  "เชียงใหม่",
  "ตรัง",
  "ตราด",
  "ตาก",
  "นครนายก",
  "นครปฐม",
  "นครพนม",
  "นครราชสีมา",
  "นครศรีธรรมราช",
  "นครสวรรค์",
  "นนทบุรี",
  "นราธิวาส",
  "น่าน",
  "บึงกาฬ",
  "บุรีรัมย์",
  "ปทุมธานี",
  "ประจวบคีรีขันธ์",
  "ปราจีนบุรี",
  "ปัตตานี",
  "พระนครศรีอยุธยา",
  "พะเยา",
  "พังงา",
  "พัทลุง",
  "พิจิตร",
  "พิษณุโลก",
  "เพชรบุรี",
  "เพชรบูรณ์",
  "แพร่",
  "ภูเก็ต",
  "มหาสารคาม",
  "มุกดาหาร",
  "แม่ฮ่องสอน",
  "ยโสธร",
  "ยะลา",
  "ร้อยเอ็ด",
  "ระนอง",
  "ระยอง",
  "ราชบุรี",
  "ลพบุรี",
  "ลำปาง",
  "ลำพูน",
  "เลย",
  "ศรีสะเกษ",
  "สกลนคร",
  "สงขลา",
  "สตูล",
  "สมุทรปราการ",
  "สมุทรสงคราม",
  "สมุทรสาคร",
  "สระแก้ว",
  "สระบุรี",
  "สิงห์บุรี",
  "สุโขทัย",
  "สุพรรณบุรี",
  "สุราษฎร์ธานี",
  "สุรินทร์",
  "หนองคาย",
  "หนองบัวลำภู",
  "อ่างทอง",
  "อำนาจเจริญ",
  "อุดรธานี",
  "อุตรดิตถ์",
  "อุทัยธานี",
  "อุบลราชธานี",
];

/** Other texts accepted for a province, already in their comparison form, in table order. */
export const PROVINCE_ALIASES: ReadonlyMap<string, readonly string[]> = new Map([
  ["กรุงเทพมหานคร", ["กทม", "bangkok", "bkk"]],
  ["นครราชสีมา", ["โคราช"]],
  ["พระนครศรีอยุธยา", ["อยุธยา"]],
]);

/** The word "province" and its abbreviation, removed once from the start of a typed text. */
const PREFIXES = ["จังหวัด", "จ."];

/**
 * The comparison form of a typed text: trimmed, one leading "จังหวัด" or "จ." removed, every
 * white-space character and full stop removed, lower-cased. White space is JavaScript's (`\s`,
 * the set String.prototype.trim removes), so U+FEFF counts and U+200B does not.
 */
export function normalizeProvince(typed: string): string {
  let text = typed.trim();
  const prefix = PREFIXES.find((p) => text.startsWith(p));
  if (prefix) text = text.slice(prefix.length).replace(/^\s+/, "");
  return text.replace(/[\s.]/g, "").toLowerCase();
}

/** The province a typed text names exactly (by its name or an alias), or null. */
export function resolveProvince(typed: string): string | null {
  const t = normalizeProvince(typed);
  if (t === "") return null;
  const byName = THAI_PROVINCES.find((name) => normalizeProvince(name) === t);
  if (byName !== undefined) return byName;
  for (const [province, aliases] of PROVINCE_ALIASES) {
    if (aliases.includes(t)) return province;
  }
  return null;
}

/**
 * The provinces offered for a typed text: those with a name or alias beginning with it, then
 * those with one containing it, each group in list order. An empty text offers every province.
 */
export function suggestProvinces(typed: string): string[] {
  const t = normalizeProvince(typed);
  if (t === "") return [...THAI_PROVINCES];
  const starting: string[] = [];
  const containing: string[] = [];
  for (const name of THAI_PROVINCES) {
    const keys = [normalizeProvince(name), ...(PROVINCE_ALIASES.get(name) ?? [])];
    if (keys.some((key) => key.startsWith(t))) starting.push(name);
    else if (keys.some((key) => key.includes(t))) containing.push(name);
  }
  return [...starting, ...containing];
}
