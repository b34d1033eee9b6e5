// Finding ink that an element clips off its text. Thai marks stacked above an upper vowel (ั้ ี่ ิ์)
// reach above the line box of their text, and an element that clips vertically cuts them off. The
// check marks every element that clips vertically and holds text, and compares the pixels in the
// bands just above and just below its box as built with those after its vertical clipping is
// turned off: whatever the clipping cut off appears there, and nothing else changes there.
//
// The two page functions run inside the page (Playwright's evaluate, or a desktop test's page
// script) and must stay self-contained.
import { inflateSync } from "node:zlib";

/**
 * In the page: marks each element that clips its text vertically and answers, for each, its
 * padding box (where it clips) without its rounded corners, and how far marks can reach beyond
 * it, in CSS pixels of the viewport. Scrolling containers are left out: they do not cut their
 * content, it scrolls; so are form fields, which draw their text themselves.
 */
export function findClippingElements() {
  const clips = (value) => value === "hidden" || value === "clip";
  const regions = [];
  for (const element of document.body.querySelectorAll("*")) {
    if (element.matches("input, select, textarea")) continue;
    const style = getComputedStyle(element);
    if (!clips(style.overflowY) || !(clips(style.overflowX) || style.overflowX === "visible")) continue;
    const text = element.textContent.replace(/\s+/g, " ").trim();
    if (text === "") continue;
    const box = element.getBoundingClientRect();
    // A rounded corner is drawn differently once the element no longer clips both ways.
    const corners = ["TopLeft", "TopRight", "BottomLeft", "BottomRight"];
    const radius = Math.max(...corners.map((corner) => parseFloat(style[`border${corner}Radius`]) || 0));
    const left = Math.max(0, Math.round(box.left + radius));
    const right = Math.min(window.innerWidth, Math.round(box.right - radius));
    const top = Math.round(box.top + parseFloat(style.borderTopWidth));
    const bottom = Math.round(box.bottom - parseFloat(style.borderBottomWidth));
    if (right <= left || bottom <= 0 || top >= window.innerHeight) continue;
    element.dataset.clipCheck = String(regions.length);
    regions.push({ left, right, top, bottom, reach: Math.ceil(0.6 * parseFloat(style.fontSize)), text: text.slice(0, 60) });
  }
  return regions;
}

/**
 * In the page: turns off the vertical clipping of every marked element and nothing else. It still
 * cuts across (clip where it had hidden), and keeps what hidden also gave it: a formatting context
 * of its own, and room to shrink as a flex or grid item.
 */
export function unclipVertically() {
  const marked = [...document.querySelectorAll("[data-clip-check]")];
  const styles = marked.map((element) => {
    const { overflowX, display, minWidth, minHeight } = getComputedStyle(element);
    return { overflowX, display, minWidth, minHeight };
  });
  marked.forEach((element, i) => {
    const set = (property, value) => element.style.setProperty(property, value, "important");
    const style = styles[i];
    if (style.overflowX === "hidden") set("overflow-x", "clip");
    set("overflow-y", "visible");
    if (style.display === "block") set("display", "flow-root");
    if (style.minWidth === "auto") set("min-width", "0");
    if (style.minHeight === "auto") set("min-height", "0");
  });
}

/** The pixels of a PNG (8-bit RGB or RGBA, not interlaced) as { width, height, rgba }. */
export function decodePng(png) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString("latin1", offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = body.subarray(8, 13);
      channels = { 2: 3, 6: 4 }[colour];
      if (depth !== 8 || !channels || interlace !== 0) throw new Error(`unsupported PNG (depth ${depth}, colour type ${colour})`);
    } else if (type === "IDAT") {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4, 0xff);
  for (let i = 0; i < width * height; i++) rows.copy(rgba, i * 4, i * channels, i * channels + 3);
  return { width, height, rgba };
}

/**
 * The regions whose bands above and below differ between two images of the same size ({ width,
 * height, rgba }), each with the number of differing pixels.
 */
export function cutRegions(built, unclipped, regions) {
  const cut = [];
  for (const region of regions) {
    const rows = [];
    for (let y = Math.max(0, region.top - region.reach); y < Math.min(region.top, built.height); y++) rows.push(y);
    for (let y = Math.max(0, region.bottom); y < Math.min(region.bottom + region.reach, built.height); y++) rows.push(y);
    let pixels = 0;
    for (const y of rows) {
      for (let x = region.left; x < Math.min(region.right, built.width); x++) {
        const i = (y * built.width + x) * 4;
        if (built.rgba.readUIntBE(i, 3) !== unclipped.rgba.readUIntBE(i, 3)) pixels++;
      }
    }
    if (pixels > 0) cut.push({ ...region, pixels });
  }
  return cut;
}

/**
 * Playwright: the clipping elements of the page as it stands, and those that cut ink off. The page
 * keeps its clipping turned off afterwards; `name` names the screenshots kept in `folder`.
 */
export async function clippedInk(page, folder, name) {
  const regions = await page.evaluate(findClippingElements);
  const built = await page.screenshot({ path: `${folder}/${name}.png` });
  await page.evaluate(unclipVertically);
  const unclipped = await page.screenshot();
  const cut = cutRegions(decodePng(built), decodePng(unclipped), regions);
  if (cut.length > 0) await page.screenshot({ path: `${folder}/${name}-unclipped.png` });
  return { regions, cut };
}
