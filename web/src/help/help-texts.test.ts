import { describe, expect, it } from "vitest";
import { builtInAppConfig } from "../domain/config";
import {
  cashRoundingText,
  courseParText,
  defaultBucketsText,
  gateRangeText,
  groupSizeText,
  handicapRangesText,
  rankPercentsText,
  registrationModesText,
  top5PercentsText,
} from "./help-texts";

describe("the help page's configured sentences", () => {
  const d = builtInAppConfig();

  it("state the built-in values as the page shows them", () => {
    expect(registrationModesText(d.registrationModes)).toBe(
      "แบบเดี่ยว (บุคคล), แบบทีม (ทีม 4-6 คน), แบบคู่ (คู่ผสม 2 คน)",
    );
    expect(groupSizeText(d.groupMinSize, d.groupMaxSize)).toBe("กลุ่มละ 3-5 คน");
    expect(courseParText(48, d.gates, d.gatePar)).toBe("พาร์สนาม 48 = 12 ประตู × พาร์ 4");
    expect(handicapRangesText(d.handicapRanges)).toBe(
      "1-3 → 0, 4-6 → 2, 7-10 → 4, 11-13 → 6, 14-16 → 8, 17-19 → 10, เกิน 19 → 10",
    );
    expect(gateRangeText(d.gates)).toBe("ประตู 1-12");
    expect(defaultBucketsText(d.defaultBuckets)).toBe(
      "ค่าเริ่มต้น: คืนเงินทุก ๆ คน 20% · รางวัล 40% · ปลายปี 10% · อาหาร 20% · สำรองไว้ 10% (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)",
    );
    expect(top5PercentsText(d.awardsTop5Percents)).toBe(" (อันดับ 1-5 แบ่ง 35 / 26 / 17 / 12 / 10%) และ ");
    expect(rankPercentsText(d.awardsRankPercents)).toBe(" (อันดับ 1-10 แบ่ง 25 / 18 / 13 / 10 / 8 / 7 / 6 / 5 / 4 / 4%)");
    expect(cashRoundingText(d.cashRoundingStep)).toBe(
      "ยอดที่ได้จากสูตรปัดลงให้หารด้วย 20 ลงตัว (จ่ายเป็นเงินสดได้พอดี) แล้วแก้ต่อได้",
    );
  });

  it("follow other configurations", () => {
    expect(groupSizeText(4, 4)).toBe("กลุ่มละ 4 คน");
    expect(registrationModesText([{ matchType: "เดี่ยว", label: "ก", minMembers: 1, maxMembers: 1 }])).toBe("ก (เดี่ยว)");
    expect(registrationModesText([{ matchType: "ทีม", label: "ข", minMembers: 3, maxMembers: 3 }])).toBe("ข (ทีม 3 คน)");
    expect(handicapRangesText([])).toBe("");
    expect(courseParText(27, 9, 3)).toBe("พาร์สนาม 27 = 9 ประตู × พาร์ 3");
    expect(gateRangeText(9)).toBe("ประตู 1-9");
    expect(defaultBucketsText([{ label: "ก", percentage: 2.5 }])).toBe(
      "ค่าเริ่มต้น: ก 2.5% (แก้เปอร์เซ็นต์ได้ ระบบเตือนถ้ารวมไม่ครบ 100%)",
    );
  });
});
