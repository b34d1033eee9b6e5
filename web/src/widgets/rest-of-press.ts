// The rest of a press that saved, dropped. A double click is two clicks to the page, and a held
// key sends its press again and again; when the first of them starts a save, the others would
// land on whatever the save left under the pointer or the focus: an emptied form (which then
// refuses itself), a form that has closed and bared the next row's buttons, the same save
// button once more. After such a press its further clicks (the browser counts them in
// `detail`) and the repeats of its key are stopped before the page sees them. The first event
// of a new press (a button going down with a count of 1, a key going down afresh) ends this.

const MOUSE_EVENTS = ["mousedown", "mouseup", "click", "dblclick"] as const;
const KEY_EVENTS = ["keydown", "keypress"] as const;

let ended: (() => void) | null = null;

/** Drops the rest of the press under way in `target` (the page's window), until a new press starts. */
export function dropRestOfPress(target: Window = window): void {
  ended?.();
  const drop = (event: Event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  const onMouse = (event: Event) => {
    if ((event as MouseEvent).detail > 1) drop(event);
    else if (event.type === "mousedown") end();
  };
  const onKey = (event: Event) => {
    if ((event as KeyboardEvent).repeat) drop(event);
    else if (event.type === "keydown") end();
  };
  const end = () => {
    for (const type of MOUSE_EVENTS) target.removeEventListener(type, onMouse, true);
    for (const type of KEY_EVENTS) target.removeEventListener(type, onKey, true);
    if (ended === end) ended = null;
  };
  for (const type of MOUSE_EVENTS) target.addEventListener(type, onMouse, true);
  for (const type of KEY_EVENTS) target.addEventListener(type, onKey, true);
  ended = end;
}
