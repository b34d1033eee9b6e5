// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { athleteRecord } from "../domain/test-fixtures";
import { AthletePicker } from "./AthletePicker";

afterEach(cleanup);

const athlete = (id: string, name: string, sex: string, province: string) => athleteRecord({ id, name, sex, province });
const athletes = [athlete("a", "สมชาย", "male", "ลำปาง"), athlete("b", "สมหญิง", "female", "ตาก"), athlete("c", "มานี", "", "ตาก")];

function Holder({ initial = "" }: { initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <div>
      <AthletePicker
        athletes={athletes}
        value={value}
        onChange={setValue}
        label="ผู้เล่น"
        noteFor={(a) => (a.id === "b" ? "ทีม A" : "")} />
      <output>{value}</output>
      <p>outside</p>
    </div>
  );
}

const box = () => screen.getByRole("textbox") as HTMLInputElement;
const lines = () => screen.queryAllByRole("option").map((o) => o.textContent);
const chosenId = () => screen.getByRole("status").textContent;

describe("AthletePicker", () => {
  it("offers everyone on focus, narrows by province, and chooses with the keyboard", () => {
    render(<Holder />);
    fireEvent.focus(box());
    expect(lines()).toEqual(["สมชาย (ชาย)", "สมหญิง (หญิง) — ทีม A", "มานี (หญิง)"]);
    fireEvent.change(box(), { target: { value: " ตาก " } });
    expect(lines()).toEqual(["สมหญิง (หญิง) — ทีม A", "มานี (หญิง)"]);
    fireEvent.keyDown(box(), { key: "ArrowDown" });
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(chosenId()).toBe("c");
    expect(box().value).toBe("มานี");
    expect(lines()).toEqual([]);
  });

  it("keeps the choice when a press outside closes the list and forgets the query", () => {
    render(<Holder initial="a" />);
    expect(box().value).toBe("สมชาย");
    fireEvent.focus(box());
    expect(box().placeholder).toBe("สมชาย");
    fireEvent.change(box(), { target: { value: "zzz" } });
    expect(screen.getByText('ไม่พบนักกีฬาที่ตรงกับ "zzz"')).toBeTruthy();
    fireEvent.keyDown(box(), { key: "Enter" }); // nothing to choose: stays open
    expect(screen.getByRole("listbox")).toBeTruthy();
    fireEvent.mouseDown(screen.getByText("outside"));
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(box().value).toBe("สมชาย");
    expect(chosenId()).toBe("a");
  });

  it("clears the choice with its button, and shows nothing for an id it does not list", () => {
    render(<Holder initial="a" />);
    fireEvent.click(screen.getByRole("button", { name: "ล้างการเลือก" }));
    expect(chosenId()).toBe("");
    expect(box().value).toBe("");
    cleanup();
    render(<Holder initial="gone" />);
    expect(box().value).toBe("");
    expect(screen.queryByRole("button", { name: "ล้างการเลือก" })).toBeNull();
  });

  it("starts a new search with what is typed after a choice", () => {
    render(<Holder />);
    fireEvent.focus(box());
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(box().value).toBe("สมชาย");
    fireEvent.change(box(), { target: { value: "สมชายตาก" } });
    expect(box().value).toBe("ตาก");
    expect(lines()).toEqual(["สมหญิง (หญิง) — ทีม A", "มานี (หญิง)"]);
    expect(chosenId()).toBe("a");
  });

  it("chooses a line with a click", () => {
    render(<Holder />);
    fireEvent.focus(box());
    fireEvent.click(screen.getAllByRole("option")[1]);
    expect(chosenId()).toBe("b");
  });
});
