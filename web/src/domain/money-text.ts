// Money as every page writes it: Thai digit grouping and at most two fraction digits, whatever
// the locale of the machine the program runs on.

const THAI_AMOUNT = new Intl.NumberFormat("th-TH", { maximumFractionDigits: 2 });

/** 12,500 or 1,234.57 */
export function amountText(amount: number): string {
  return THAI_AMOUNT.format(amount);
}

/** 12,500 บาท */
export function bahtText(amount: number): string {
  return `${amountText(amount)} บาท`;
}
