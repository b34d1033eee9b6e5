// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DropdownMenu, type DropdownMenuItem } from "./DropdownMenu";
import { TypeTabs } from "./TypeTabs";

afterEach(cleanup);

describe("DropdownMenu", () => {
  function renderMenu(items: DropdownMenuItem[], top = 160) {
    render(<DropdownMenu label="ส่งออก" items={items} className="btn" />);
    const trigger = screen.getByRole("button", { name: "ส่งออก" });
    vi.spyOn(trigger, "getBoundingClientRect").mockReturnValue({ top, bottom: top + 20, right: 900 } as DOMRect);
    return trigger;
  }

  it("opens under the trigger's right edge and closes again on the trigger or inside the box", () => {
    const trigger = renderMenu([{ key: "a", label: "Excel", onSelect: () => undefined }]);
    expect(trigger.getAttribute("aria-haspopup")).toBe("menu");
    fireEvent.click(trigger);
    expect(trigger.getAttribute("aria-expanded")).toBe("true");
    const menu = screen.getByRole("menu");
    expect(menu.style.top).toBe("184px");
    expect(menu.style.right).toBe(`${document.documentElement.clientWidth - 900}px`);

    fireEvent.mouseDown(menu);
    expect(screen.queryByRole("menu")).not.toBeNull();
    fireEvent.click(trigger);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    ["opens above a trigger low in the window", 600, 200, "396px", ""],
    ["keeps under the trigger what fits there", 300, 200, "324px", ""],
    ["scrolls within the window when it fits neither way", 400, 900, "8px", "752px"],
  ])("%s", (_name, top, height, menuTop, maxHeight) => {
    // The window is 768 px high in jsdom.
    const offsetHeight = vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(height);
    fireEvent.click(renderMenu([{ key: "a", label: "Excel", onSelect: () => undefined }], top));
    const menu = screen.getByRole("menu");
    expect([menu.style.top, menu.style.maxHeight]).toEqual([menuTop, maxHeight]);
    offsetHeight.mockRestore();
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
