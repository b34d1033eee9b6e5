// The printed score cards: two A4 landscape sheets per play group (one per course, its start
// course first), every measure in millimetres so that a sheet fills exactly one page.
//
// Hundreds of sheets print at once, and the engine's memory and time while it prints grow with
// the elements on paper: the tally boxes of a row's gates are one drawing in one cell (TallyGrid),
// not a grid of boxes in each gate's cell.
//
// The sheets are markup written once, not a tree the page keeps: thousands of sheets kept by
// React hold a script object for every element besides the element itself (with every athlete in
// a group at 5,000 athletes, gigabytes), which the engine prints beside them. Their styles are
// the classes of one style sheet in the block (style-classes.ts), not an attribute of each element.

import { useLayoutEffect, useRef, type CSSProperties } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import {
  CELL_BORDER,
  CELL_BORDER_WIDTH,
  DOTTED_LINE,
  FOOTER_HEIGHT,
  HEAD_ROW_HEIGHT,
  HEADER_HEIGHT,
  NAME_COLUMN,
  NUMBER_COLUMN,
  SHEET_HEIGHT,
  SHEET_WIDTH,
  TOTAL_COLUMN,
  cellInnerHeight,
  footerGap,
  gateWidth,
  mm,
  rowCount,
  rowHeight,
  sheetsOf,
  signatureNames,
  tallyDrawing,
  tallyMeasures,
  type ScoreCardGroup,
} from "./score-card-geometry";
import { NameWords } from "./NameWords";
import { styleClasses } from "./style-classes";

interface CardInputs {
  title: string;
  matchType: string;
  date: string;
  gates: number;
  minRows: number;
  namesPerRow?: number;
}

export interface ScoreCardSetProps extends CardInputs {
  groups: readonly ScoreCardGroup[];
  /** Told once every group's sheets are drawn. */
  onDrawn?: () => void;
}

/**
 * How many groups' sheets are drawn in one task: the sheets of a large tournament (thousands)
 * are drawn a part at a time, so that the page stays responsive while its print is prepared.
 */
const GROUPS_A_TASK = 25;

/** The sets drawn so far: each set's classes are named apart from an earlier set's. */
let sets = 0;

/**
 * Every group's sheets, in a block of their own: written into it a part at a time, each part a
 * task of its own, and `onDrawn` told after the last. What it draws is what stood when it was put
 * on the page (a print's press), drawn once; taken away with it.
 *
 * The block is emptied while it is still on the page, before its container is taken away (a
 * layout effect's clean-up runs before React removes the elements): 2,500 sheets taken away with
 * their container kept the page from taking a click for 3.7 s after their print, emptied first
 * for 1.6 s.
 */
export function ScoreCardSet(props: ScoreCardSetProps) {
  const block = useRef<HTMLDivElement>(null);
  const atStart = useRef(props);
  useLayoutEffect(() => {
    const target = block.current;
    if (!target) return;
    const { groups, onDrawn, ...inputs } = atStart.current;
    const classed = styleClasses(`score-card-${++sets}-`);
    const rules = document.createElement("style");
    target.append(rules);
    let next: ReturnType<typeof setTimeout> | undefined;
    const draw = (from: number) => {
      const part = groups.slice(from, from + GROUPS_A_TASK);
      const { markup, rules: newRules } = classed(
        renderToStaticMarkup(
          <>
            {part.map((group) =>
              sheetsOf(group.startCourse).map((sheet) => (
                <ScoreCardSheet key={sheet.course} {...inputs} group={group} {...sheet} />
              )),
            )}
          </>,
        ),
      );
      if (newRules) rules.append(newRules);
      target.insertAdjacentHTML("beforeend", markup);
      if (from + GROUPS_A_TASK < groups.length) next = setTimeout(() => draw(from + GROUPS_A_TASK), 0);
      else onDrawn?.();
    };
    draw(0);
    return () => {
      clearTimeout(next);
      target.replaceChildren();
    };
  }, []);
  return <div ref={block} />;
}

export interface ScoreCardSheetProps extends CardInputs {
  group: ScoreCardGroup;
  course: string;
  sheetNo: number;
  showGrandTotal: boolean;
}

const cell: CSSProperties = { border: CELL_BORDER, padding: 0, verticalAlign: "top" };
const centred: CSSProperties = { display: "flex", alignItems: "center", justifyContent: "center" };
const headCell: CSSProperties = {
  ...cell,
  height: mm(HEAD_ROW_HEIGHT),
  fontSize: mm(3.6),
  fontWeight: 700,
  textAlign: "center",
  verticalAlign: "middle",
  background: "#e5e7eb",
  lineHeight: 1.1,
};

/** One sheet: a group's players on one course. */
export function ScoreCardSheet({
  title,
  matchType,
  date,
  gates,
  minRows,
  namesPerRow = 1,
  group,
  course,
  sheetNo,
  showGrandTotal,
}: ScoreCardSheetProps) {
  const rows = rowCount(minRows, group.players.length);
  const height = rowHeight(rows);
  // Every body cell holds one box of the height inside it, so no content makes a row taller.
  const inside: CSSProperties = { height: mm(cellInnerHeight(height)), overflow: "hidden" };
  const signatures = signatureNames(group.players, rows, namesPerRow);
  const gateNumbers = Array.from({ length: Math.max(0, gates) }, (_, i) => i + 1);

  return (
    <section
      data-score-card-sheet=""
      // A page of its own: the print does not cut its table (paper/paper.ts).
      data-print-sheet=""
      style={{
        width: mm(SHEET_WIDTH),
        height: mm(SHEET_HEIGHT),
        overflow: "hidden",
        position: "relative",
        color: "#111",
        fontFamily: 'Sarabun, "Noto Sans Thai", sans-serif',
        breakAfter: "page",
        pageBreakAfter: "always",
        background: "#fff",
      }}
    >
      <header style={{ height: mm(HEADER_HEIGHT), fontSize: mm(3.7), overflow: "hidden" }}>
        <div
          style={{
            textAlign: "center",
            fontWeight: 700,
            fontSize: mm(4.4),
            whiteSpace: "nowrap",
            overflow: "hidden",
            lineHeight: 1.5,
          }}
        >
          ใบบันทึกคะแนนการแข่งขันวู้ดบอล {title}
        </div>
        <div
          style={{
            marginTop: mm(1.5),
            display: "flex",
            justifyContent: "space-between",
            alignItems: "baseline",
            whiteSpace: "nowrap",
          }}
        >
          <CardField label="กลุ่มที่" value={group.label} width={mm(28)} />
          <CardField label="ประเภท" value={matchType} width={mm(20)} />
          <CardField label="วันที่" value={date} width={mm(32)} />
          <CardField label="รอบที่" value="" width={mm(12)} />
          <CardField label="เวลา" value="" width={mm(26)} />
          <CardField label="สนาม" value={`คอร์ส ${course}`} width={mm(38)} />
          <span style={{ color: "#555" }}>แผ่นที่ {sheetNo}/2</span>
        </div>
      </header>

      {/* Fixed layout: the head row's widths make the columns, the gates sharing the rest. */}
      <table style={{ width: "100%", tableLayout: "fixed", borderCollapse: "collapse" }}>
        <thead>
          <tr>
            <th style={{ ...headCell, width: mm(NUMBER_COLUMN), fontSize: mm(2.8) }}>No.</th>
            <th style={{ ...headCell, width: mm(NAME_COLUMN) }}>ชื่อผู้เล่น</th>
            {gateNumbers.map((n) => (
              <th key={n} style={headCell}>
                เกท {n}
              </th>
            ))}
            <th style={{ ...headCell, width: mm(TOTAL_COLUMN) }}>รวม {course}</th>
            {showGrandTotal && <th style={{ ...headCell, width: mm(TOTAL_COLUMN), fontSize: mm(3) }}>รวม 2 คอร์ส</th>}
          </tr>
        </thead>
        <tbody>
          {Array.from({ length: rows }, (_, i) => {
            const player = group.players[i];
            const names = player && player.names.length > 0 ? player.names : [""];
            return (
              <tr key={i} style={{ height: mm(height) }}>
                <td style={cell}>
                  <div style={{ ...inside, ...centred, fontSize: mm(5) }}>{i + 1}</div>
                </td>
                <td style={{ ...cell, padding: `0 ${mm(1)}` }}>
                  <div style={{ ...inside, display: "flex", flexDirection: "column" }}>
                    {/* Centred while the names fit; from the top, cut at the bottom, when they do not. */}
                    <div style={{ margin: "auto 0" }}>
                      {names.map((name, k) => (
                        <div key={k} style={{ fontWeight: 700, fontSize: mm(3.6), lineHeight: 1.25, minHeight: "1.25em" }}>
                          <NameWords name={name} />
                        </div>
                      ))}
                      {player?.note ? (
                        <div style={{ fontSize: mm(3), color: "#444", lineHeight: 1.2 }}>{player.note}</div>
                      ) : null}
                    </div>
                  </div>
                </td>
                {gateNumbers.length > 0 && (
                  <td colSpan={gateNumbers.length} style={cell}>
                    <TallyGrid rowMm={height} gates={gateNumbers.length} gateMm={gateWidth(gates, showGrandTotal)} />
                  </td>
                )}
                <td style={cell} />
                {showGrandTotal && <td style={cell} />}
              </tr>
            );
          })}
        </tbody>
      </table>

      <footer
        style={{
          position: "absolute",
          left: 0,
          right: 0,
          bottom: 0,
          height: mm(FOOTER_HEIGHT),
          display: "flex",
          alignItems: "flex-end",
          gap: mm(footerGap(signatures.length)),
          fontSize: mm(3.2),
          paddingBottom: mm(1),
        }}
      >
        {signatures.map((name, k) => (
          <div key={k} style={{ flex: "1 1 0", minWidth: 0 }}>
            <div style={{ height: mm(8), borderBottom: DOTTED_LINE }} />
            <div
              style={{
                textAlign: "center",
                lineHeight: 1.3,
                whiteSpace: "nowrap",
                overflow: "hidden",
                textOverflow: "ellipsis",
              }}
            >
              ({name})
            </div>
          </div>
        ))}
      </footer>
    </section>
  );
}

/**
 * The tally boxes of a body row's gates (see tallyDrawing): in each gate 1-10 to tick the
 * strokes and a wide shaded box for the total. It fills its cell, which spans the gates, out to
 * the middle of the cell borders at its sides, where the gates' columns begin and end: the lines
 * are one drawing, its background, the numbers a few lines of figures spaced a box apart.
 *
 * Nothing in it is positioned: each line of figures is a block of no height, moved to its place
 * by its margins. The engine's print of thousands of sheets
 * grew with the square of their number while each line of figures was placed absolutely
 * (2,500 sheets: 127 s against 20 s in the flow).
 */
export function TallyGrid({ rowMm, gates, gateMm }: { rowMm: number; gates: number; gateMm: number }) {
  const { drawing, image } = tallyOf(rowMm, gates, gateMm);
  const box = tallyMeasures(rowMm).box;
  // Where the block before each line of figures ends: the top of the drawing, then the line
  // before (a line has no height, so it ends where it starts).
  let above = 0;
  return (
    <div
      style={{
        // Its own formatting context: the first line's margin stays inside.
        display: "flow-root",
        width: `calc(100% + ${mm(CELL_BORDER_WIDTH)})`,
        height: mm(drawing.height),
        marginLeft: mm(-CELL_BORDER_WIDTH / 2),
        fontSize: mm(drawing.fontSize),
        color: "#222",
        // The lines are an image of the drawing, one for every row of the same size: the engine
        // keeps one picture however many rows show it, instead of a drawing of its own in each.
        background: `url("${image}") 0 0 / 100% 100% no-repeat`,
      }}
    >
      {drawing.texts.map(({ text, x, y, pitch, anchor }) => {
        const top = y - box / 2;
        const marginTop = top - above;
        above = top;
        return (
          <div
            key={`${text[0]}${anchor}`}
            style={{
              height: 0,
              marginTop: mm(Math.round(marginTop * 1000) / 1000),
              // Figures are 1ch wide: the first one's middle, end or start at x.
              marginLeft: `calc(${mm(x)} - ${anchor === "middle" ? 0.5 : anchor === "end" ? 1 : 0}ch)`,
              lineHeight: mm(box),
              letterSpacing: `calc(${mm(pitch)} - 1ch)`,
              whiteSpace: "nowrap",
            }}
          >
            {text}
          </div>
        );
      })}
    </div>
  );
}

/** The tally drawing of each size of row, with its image, made once for every row of that size. */
const tallies = new Map<string, { drawing: ReturnType<typeof tallyDrawing>; image: string }>();
function tallyOf(rowMm: number, gates: number, gateMm: number) {
  const key = `${rowMm} ${gates} ${gateMm}`;
  let tally = tallies.get(key);
  if (!tally) {
    const drawing = tallyDrawing(rowMm, gates, gateMm);
    tally = { drawing, image: tallyImage(drawing) };
    tallies.set(key, tally);
  }
  return tally;
}

/** The lines of a tally drawing as an SVG image (a data address), stretched to its box as the drawing is. */
function tallyImage(drawing: ReturnType<typeof tallyDrawing>): string {
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${drawing.width} ${drawing.height}" preserveAspectRatio="none">` +
    `<path d="${drawing.shades}" fill="#f1f5f9"/>` +
    `<path d="${drawing.lines}" fill="none" stroke="#555" stroke-width="0.2"/>` +
    `<path d="${drawing.borders}" fill="none" stroke="#111" stroke-width="${CELL_BORDER_WIDTH}"/></svg>`;
  return `data:image/svg+xml,${encodeURIComponent(svg)}`;
}

/** A labelled blank of the sheet's header: the value written on a dotted line. */
export function CardField({ label, value, width }: { label: string; value: string; width: string }) {
  return (
    <span style={{ display: "inline-flex", alignItems: "baseline", gap: mm(1.5) }}>
      <span style={{ fontWeight: 700 }}>{label}</span>
      <span
        style={{
          display: "inline-block",
          minWidth: width,
          fontWeight: 700,
          textAlign: "center",
          borderBottom: DOTTED_LINE,
          padding: `0 ${mm(1)}`,
        }}
      >
        {value || "\u00a0"}
      </span>
    </span>
  );
}
