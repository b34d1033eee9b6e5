import { useCallback, useMemo, type CSSProperties, type MutableRefObject } from "react";
import { autoUpdate, flip, offset, shift, size, useFloating, type Placement } from "@floating-ui/react-dom";

/** Room kept between a floating box and the window's edges. */
export const WINDOW_MARGIN = 8;

/**
 * Places a box that opens from a control (a menu, a popover, a calendar) inside the window,
 * whatever its size: beside the control on the `placement` side, on the other side when it fits
 * better there, moved along the control's edge to stay inside the window, and never larger than
 * the room it has (its content then scrolls within it). It lies in fixed position over the page,
 * so it widens no scrolling area and focus inside it scrolls nothing; it follows the control
 * while open. `gap` is the space between the control and the box; with `sameWidth` the box is
 * as wide as the control (a list of suggestions under its field); `maxHeight` (px) caps its height
 * where the window has more room (the room it has is set on the box itself, over any class).
 *
 * The box is shown in the top layer (a manual popover, where the engine has them), above every
 * element of the page whatever its stacking: a fixed box inside a scrolling area is clipped to
 * that area by WebKitGTK (the calendar of a date box in the scrolling manage popover lost its
 * right edge), while the top layer is clipped by nothing but the window. The box stays where it
 * is in the document, so the focus still moves into and out of it in the page's order. It is
 * placed by its left and top, never by a transform.
 */
export function useFloatingBox(placement: Placement, gap: number, { sameWidth = false, maxHeight = Infinity } = {}) {
  const { refs, floatingStyles } = useFloating({
    strategy: "fixed",
    placement,
    transform: false,
    middleware: [
      offset(gap),
      flip({ padding: WINDOW_MARGIN, crossAxis: false }),
      shift({ padding: WINDOW_MARGIN }),
      size({
        padding: WINDOW_MARGIN,
        apply({ availableWidth, availableHeight, elements, rects }) {
          if (sameWidth) elements.floating.style.width = `${rects.reference.width}px`;
          elements.floating.style.maxWidth = `${Math.max(0, availableWidth)}px`;
          elements.floating.style.maxHeight = `${Math.max(0, Math.min(maxHeight, availableHeight))}px`;
        },
      }),
    ],
    whileElementsMounted: autoUpdate,
  });
  const setFloating = refs.setFloating;
  const setBox = useCallback(
    (element: HTMLElement | null) => {
      if (element && typeof element.showPopover === "function" && !element.matches(":popover-open")) {
        element.setAttribute("popover", "manual");
        element.showPopover();
      }
      setFloating(element);
    },
    [setFloating],
  );
  // A popover's own defaults (centred by auto margins between its four edges, its own border,
  // padding and colours) give way to the placement and to the box's classes.
  const style = useMemo<CSSProperties>(
    () => ({ right: "auto", bottom: "auto", margin: 0, color: "inherit", ...floatingStyles }),
    [floatingStyles],
  );
  return {
    /** Ref callbacks of the control and of the box. */
    setOpener: refs.setReference,
    setBox,
    /** The elements themselves, once mounted. */
    opener: refs.reference as MutableRefObject<HTMLElement | null>,
    box: refs.floating as MutableRefObject<HTMLElement | null>,
    /** The box's position: its style. */
    style,
  };
}
