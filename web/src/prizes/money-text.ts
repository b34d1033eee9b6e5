// Money as the awards page writes it: Thai digit grouping, at most two fraction digits.

const THAI_AMOUNT = new Intl.NumberFormat("th-TH", { maximumFractionDigits: 2 });

/** 12,500 or 1,234.57 */
export function amountText(amount: number): string {
  return THAI_AMOUNT.format(amount);
}

/** 12,500 บาท */
export function bahtText(amount: number): string {
  return `${amountText(amount)} บาท`;
}
