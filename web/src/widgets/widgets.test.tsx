// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DropdownMenu, type DropdownMenuItem } from "./DropdownMenu";
import { TypeTabs } from "./TypeTabs";

afterEach(cleanup);

describe("DropdownMenu", () => {
  // Where the menu lies in the window is measured in the browser tests, with a real layout.
  function renderMenu(items: DropdownMenuItem[]) {
    render(<DropdownMenu label="ส่งออก" items={items} className="btn" />);
    return screen.getByRole("button", { name: "ส่งออก" });
  }

  it("opens on the trigger and closes again on the trigger, not on a press inside the box", () => {
    const trigger = renderMenu([{ key: "a", label: "Excel", onSelect: () => undefined }]);
    expect(trigger.getAttribute("aria-haspopup")).toBe("menu");
    fireEvent.click(trigger);
    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    const menu = screen.getByRole("menu");
    expect(menu.style.position).toBe("fixed");

    fireEvent.mouseDown(menu);
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.click(trigger);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("stays open while its own list scrolls", () => {
    fireEvent.click(renderMenu([{ key: "a", label: "Excel", onSelect: () => undefined }]));
    fireEvent.scroll(screen.getByRole("menu"));
    expect(screen.queryByRole("menu")).not.toBeNull();
  });

  it.each([
    ["a press outside", () => fireEvent.mouseDown(document.body)],
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["a scroll inside any element", () => fireEvent.scroll(screen.getByTestId("scroller"))],
    ["a resize", () => fireEvent(window, new Event("resize"))],
  ])("closes on %s", (_name, happen) => {
    render(<div data-testid="scroller" />);
    fireEvent.click(renderMenu([{ key: "a", label: "Excel", onSelect: () => undefined }]));
    happen();
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("closes before running the chosen action or the delete action", () => {
    const seen: string[] = [];
    const menuOpen = () => (screen.queryByRole("menu") ? "open" : "closed");
    const trigger = renderMenu([
      { key: "a", icon: "📥", label: "สูตร ก", hint: "ไฟล์ .xlsx", onSelect: () => seen.push(`select ${menuOpen()}`) },
      { key: "b", label: "สูตร ข", separatorBefore: true, onSelect: () => undefined, onDelete: () => seen.push(`delete ${menuOpen()}`) },
    ]);
    fireEvent.click(trigger);
    expect(screen.getAllByRole("menuitem").map((b) => b.textContent)).toEqual(["📥สูตร กไฟล์ .xlsx", "สูตร ข"]);
    expect(screen.queryByRole("button", { name: "ลบ สูตร ก" })).toBeNull();
    act(() => screen.getAllByRole("menuitem")[0].click());
    fireEvent.click(trigger);
    act(() => screen.getByRole("button", { name: "ลบ สูตร ข" }).click());
    expect(seen).toEqual(["select closed", "delete closed"]);
  });

  it("does not open while disabled", () => {
    render(<DropdownMenu label="ส่งออก" items={[]} disabled />);
    fireEvent.click(screen.getByRole("button", { name: "ส่งออก" }));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});

describe("TypeTabs", () => {
  it.each([[[]], [["บุคคล"]]])("renders nothing for %j", (types) => {
    const { container } = render(<TypeTabs types={types} value="บุคคล" onChange={() => undefined} />);
    expect(container.innerHTML).toBe("");
  });

  it("marks the selected type, shows captions and badges, and reports every press", () => {
    const onChange = vi.fn();
    render(
      <TypeTabs
        types={["บุคคล", "ทีม"]}
        value="ทีม"
        onChange={onChange}
        labelFor={(t) => `ประเภท${t}`}
        badge={(t) => (t === "ทีม" ? "3" : "0")}
      />,
    );
    const tabs = screen.getAllByRole("button");
    expect(tabs.map((t) => t.textContent)).toEqual(["ประเภทบุคคล0", "ประเภททีม3"]);
    expect(tabs.map((t) => t.className.includes("border-primary"))).toEqual([false, true]);
    fireEvent.click(tabs[1]);
    fireEvent.click(tabs[0]);
    expect(onChange.mock.calls).toEqual([["ทีม"], ["บุคคล"]]);
  });

  it("marks no tab when the value is not among the types", () => {
    render(<TypeTabs types={["บุคคล", "ทีม"]} value="คู่ผสม" onChange={() => undefined} />);
    expect(screen.getAllByRole("button").some((t) => t.className.includes("border-primary"))).toBe(false);
  });
});
