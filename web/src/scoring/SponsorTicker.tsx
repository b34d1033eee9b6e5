import { memo, useEffect, useMemo, useRef } from "react";
import type { Sponsor } from "../domain/records";
import { TICKER_SPEED, tickerItems, type TickerItem } from "./display-panels";
import { startEndlessMotion } from "./endless-motion";

function Items({ items }: { items: TickerItem[] }) {
  return (
    <>
      {items.map((item) => (
        <span key={item.key} className="flex shrink-0 items-center gap-3 whitespace-nowrap pr-6">
          <b className="text-yellow-300">{item.position}.</b>
          <span>{item.name}</span>
          {item.amount !== null && <b className="text-yellow-300">{item.amount}</b>}
          <span className="pl-3 text-yellow-300/50">✦</span>
        </span>
      ))}
    </>
  );
}

/**
 * The band of sponsors along the bottom of a display window, always running left. The strip
 * holds two copies of the items, each at least as wide as the strip's visible width, so even a
 * short list fills it; the display's motion (endless-motion.ts) moves it by writing its
 * transform, wrapping at the width of the first copy.
 */
export const SponsorTicker = memo(function SponsorTicker({ sponsors }: { sponsors: Sponsor[] }) {
  const items = useMemo(() => tickerItems(sponsors), [sponsors]);
  const strip = useRef<HTMLDivElement>(null);
  const moving = useRef<HTMLDivElement>(null);
  const first = useRef<HTMLDivElement>(null);
  const second = useRef<HTMLDivElement>(null);
  const shown = items.length > 0;

  useEffect(() => {
    const stripElement = strip.current;
    if (!stripElement || typeof ResizeObserver === "undefined") return;
    const fit = () => {
      const width = `${stripElement.clientWidth}px`;
      if (first.current) first.current.style.minWidth = width;
      if (second.current) second.current.style.minWidth = width;
    };
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(stripElement);
    return () => observer.disconnect();
  }, [shown]);

  useEffect(() => {
    const movingElement = moving.current;
    if (!movingElement) return;
    return startEndlessMotion(movingElement, "x", TICKER_SPEED, () => first.current?.offsetWidth ?? 0);
  }, [shown]);

  if (!shown) return null;
  return (
    <footer className="flex h-16 shrink-0 items-stretch bg-blue-800 text-2xl text-white">
      <div className="flex shrink-0 items-center bg-blue-950 px-6 font-bold text-yellow-300">ขอบคุณผู้สนับสนุน</div>
      <div ref={strip} className="relative min-w-0 flex-1 overflow-hidden">
        <div ref={moving} className="will-change-transform flex h-full w-max items-center" data-ticker-strip>
          <div ref={first} className="flex items-center pl-6">
            <Items items={items} />
          </div>
          <div ref={second} className="flex items-center pl-6" aria-hidden>
            <Items items={items} />
          </div>
        </div>
      </div>
    </footer>
  );
});
