// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { PanelColumn, PanelRow } from "./display-panels";
import { RankingPanel } from "./RankingPanel";

afterEach(cleanup);

const COLUMNS: PanelColumn<{ total: number }>[] = [{ label: "รวม", value: (row) => row.total, strong: true }];
const line = (key: string, name: string, total: number, rank: number): PanelRow<{ total: number }> => ({
  key,
  rank,
  name,
  row: { total },
  note: null,
  gio: null,
});

describe("RankingPanel", () => {
  it("keeps a line for each place: a score that moves an athlete up changes texts, it moves no line", () => {
    const panel = (rows: PanelRow<{ total: number }>[]) => (
      <RankingPanel title="ชาย" rows={rows} columns={COLUMNS} compact={false} scale={1} />
    );
    const { container, rerender } = render(panel([line("a", "สมชาย", 90, 1), line("b", "สมศักดิ์", 95, 2), line("c", "วิชัย", 99, 3)]));
    const lines = () => [...container.querySelectorAll("[data-panel-rows] > div > div")];
    const before = lines();
    rerender(panel([line("b", "สมศักดิ์", 88, 1), line("a", "สมชาย", 90, 2), line("c", "วิชัย", 99, 3)]));
    const after = lines();
    expect(after).toHaveLength(3);
    after.forEach((element, place) => expect(element).toBe(before[place]));
    expect(after.map((element) => element.textContent)).toEqual(["1สมศักดิ์88", "2สมชาย90", "3วิชัย99"]);
  });
});
