// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ageDivisionsFromCuts } from "../domain/age-divisions";
import { builtInAppConfig, uiConfig } from "../domain/config";
import { AgeDivisionEditor } from "./AgeDivisionEditor";

const invoke = vi.fn();
vi.mock("../platform/platform", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

let confirmAnswer = true;
const confirm = vi.fn(() => confirmAnswer);

beforeEach(() => {
  uiConfig.ageDivisions = builtInAppConfig().ageDivisions;
  confirmAnswer = true;
  window.confirm = confirm;
});
afterEach(() => {
  cleanup();
  invoke.mockReset();
  confirm.mockClear();
});

const cutBox = (n: number) => screen.getByLabelText(`อายุที่แบ่งตัวที่ ${n}`) as HTMLInputElement;
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const secondLine = () => screen.getByText(/^(ตอนนี้ใช้|จะได้|ใส่อายุ|อายุที่แบ่งต้อง)/);

async function pressSave() {
  await act(async () => {
    fireEvent.click(button("บันทึก"));
  });
}

describe("AgeDivisionEditor", () => {
  it("with the built-in divisions saves two position-keyed divisions and installs the answer", async () => {
    const onSaved = vi.fn();
    render(<AgeDivisionEditor onSaved={onSaved} />);
    expect(cutBox(1).value).toBe("55");
    expect(cutBox(1).disabled).toBe(true);
    expect(secondLine().textContent).toBe(
      "ตอนนี้ใช้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55 ปีขึ้นไป / รุ่นอายุ 69 ปีลงมา / รุ่นอายุ 70 ปีขึ้นไป" +
        " (รุ่นตั้งต้น — กด แก้ไข เพื่อตั้งใหม่)",
    );

    fireEvent.click(button("แก้ไข"));
    const sent = ageDivisionsFromCuts([55]);
    invoke.mockResolvedValue(sent);
    await pressSave();

    expect(invoke).toHaveBeenCalledWith("save_age_divisions", { divisions: sent });
    expect(uiConfig.ageDivisions).toEqual(sent);
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(secondLine().textContent).toBe("ตอนนี้ใช้: รุ่นอายุ 54 ปีลงมา / รุ่นอายุ 55 ปีขึ้นไป");
    expect(screen.queryByRole("button", { name: "บันทึก" })).toBeNull();
  });

  it("keeps only digits as typed and blocks saving while the cuts have a problem", () => {
    render(<AgeDivisionEditor onSaved={() => {}} />);
    fireEvent.click(button("แก้ไข"));
    fireEvent.change(cutBox(1), { target: { value: "4a0" } });
    expect(cutBox(1).value).toBe("40");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "3" } });
    expect(cutBox(2).value).toBe("50");
    fireEvent.change(cutBox(2), { target: { value: "40" } });
    expect(secondLine().textContent).toBe("อายุที่แบ่งต้องเรียงจากน้อยไปมาก");
    expect(button("บันทึก").disabled).toBe(true);
    fireEvent.change(cutBox(2), { target: { value: "" } });
    expect(secondLine().textContent).toBe("ใส่อายุที่แบ่งให้ครบ (2-120 ปี)");
    expect(button("บันทึก").disabled).toBe(true);
  });

  it("saves an undivided choice as an empty list after confirmation", async () => {
    render(<AgeDivisionEditor onSaved={() => {}} />);
    fireEvent.click(button("แก้ไข"));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "1" } });
    expect(screen.queryByLabelText("อายุที่แบ่งตัวที่ 1")).toBeNull();
    expect(secondLine().textContent).toBe("จะได้: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)");

    confirmAnswer = false;
    await pressSave();
    expect(confirm.mock.calls[0]).toEqual([expect.stringMatching(/^บันทึกรุ่นอายุ: ไม่จำกัดอายุ \(ไม่แบ่งรุ่น\)\n\n/)]);
    expect(invoke).not.toHaveBeenCalled();

    confirmAnswer = true;
    invoke.mockResolvedValue([]);
    await pressSave();
    expect(invoke).toHaveBeenCalledWith("save_age_divisions", { divisions: [] });
    expect(secondLine().textContent).toBe("ตอนนี้ใช้: ไม่จำกัดอายุ (ไม่แบ่งรุ่น)");
  });

  it("shows a refused save in red, keeps editing and leaves the configuration alone", async () => {
    render(<AgeDivisionEditor onSaved={() => {}} />);
    fireEvent.click(button("แก้ไข"));
    fireEvent.change(cutBox(1), { target: { value: "60" } });
    invoke.mockRejectedValue("เขียนไฟล์ไม่ได้ (os error 13)");
    await pressSave();
    expect(screen.getByText("เขียนไฟล์ไม่ได้ (os error 13)")).toBeTruthy();
    expect(button("บันทึก").disabled).toBe(false);
    expect(uiConfig.ageDivisions).toEqual(builtInAppConfig().ageDivisions);

    fireEvent.click(button("ยกเลิก"));
    expect(screen.queryByText("เขียนไฟล์ไม่ได้ (os error 13)")).toBeNull();
    expect(cutBox(1).value).toBe("55");
  });
});
