// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ProvinceInput } from "./ProvinceInput";

afterEach(cleanup);

function Holder({ initial = "" }: { initial?: string }) {
  const [value, setValue] = useState(initial);
  return <ProvinceInput value={value} onChange={setValue} className="box" />;
}

const box = () => screen.getByRole("textbox") as HTMLInputElement;
const type = (text: string) => fireEvent.change(box(), { target: { value: text } });
const options = () => screen.queryAllByRole("option").map((o) => o.textContent);
const WARNING = "ไม่ตรงกับชื่อจังหวัดใด — เลือกจากรายการ";

describe("ProvinceInput", () => {
  it.each([
    ["bkk", "กรุงเทพมหานคร"], // an alias
    ["จังหวัด เชียงใหม่", "เชียงใหม่"], // a prefixed name
    ["ภูเก็", "ภูเก็ต"], // the one suggestion
    ["เชียง", "เชียง"], // several suggestions: kept, with the warning
    ["  ", "  "],
  ])("leaving the box with %j keeps %j", (typed, kept) => {
    render(<Holder />);
    fireEvent.focus(box());
    type(typed);
    fireEvent.blur(box());
    expect(box().value).toBe(kept);
    expect(screen.queryByText(WARNING) !== null).toBe(kept === "เชียง");
    expect(box().className.includes("border-amber-400")).toBe(kept === "เชียง");
  });

  it("moves the highlight with the arrows and picks with Enter", () => {
    render(<Holder />);
    fireEvent.focus(box());
    type("เชียง");
    expect(options()).toEqual(["เชียงราย", "เชียงใหม่"]);
    fireEvent.keyDown(box(), { key: "ArrowDown" });
    fireEvent.keyDown(box(), { key: "ArrowDown" }); // stops at the last
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(box().value).toBe("เชียงใหม่");
    expect(options()).toEqual([]);
  });

  it("closes on Enter without suggestions and keeps the text; shows no panel for a blank text", () => {
    render(<Holder />);
    fireEvent.focus(box());
    type("xyz");
    expect(screen.getByText('ไม่พบจังหวัดที่ตรงกับ "xyz"')).toBeTruthy();
    fireEvent.keyDown(box(), { key: "Enter" });
    expect(box().value).toBe("xyz");
    expect(screen.queryByRole("listbox")).toBeNull();
    type(" ");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("picks a suggestion with the mouse", () => {
    render(<Holder />);
    fireEvent.focus(box());
    type("บุรี");
    fireEvent.click(screen.getByRole("option", { name: "กาญจนบุรี" }));
    expect(box().value).toBe("กาญจนบุรี");
  });
});
