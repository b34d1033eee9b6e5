// The page's one way to the shell: commands, dialogs, windows, global events and the
// application version. Pages and hooks use only the functions exported here.
//
// Two transports sit behind them, chosen once at run time:
// - the desktop bridge, which the desktop shell injects into every view as
//   `window.__TALLYROOK__` before any script of the page runs;
// - the loopback test host (browser tests): commands over `POST /invoke/<command>`, windows as
//   ordinary browser pages, events relayed between the pages of one origin, and dialogs answered
//   by a hook that the tests install.
//
// Every failure reaches the caller as a plain text (never an Error object), as the desktop
// bridge delivers a command's failure.

import type { AnswerOf, ArgsOf, CommandName, NoArgs } from "./commands";
import { errorText } from "./error-text";

/** Arguments of a command: one JSON object, or raw bytes for the one command that takes them. */
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  filters?: DialogFilter[];
  defaultPath?: string;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: DialogFilter[];
}

/**
 * How a print lies on paper: A4 in an orientation, with one margin on every side (the print
 * request carries it: the desktop engine does not take the paper from the page's @page rule).
 */
export interface PageLayout {
  orientation: "portrait" | "landscape";
  /** Millimetres on every side. */
  margin: number;
}

/** Where and how a new window opens; `url` is relative to the application's origin. */
export interface WindowOptions {
  url: string;
  title?: string;
  width?: number;
  height?: number;
  x?: number;
  y?: number;
}

export interface AppWindow {
  readonly label: string;
  close(): Promise<void>;
  setFocus(): Promise<void>;
  isFullscreen(): Promise<boolean>;
  setFullscreen(fullscreen: boolean): Promise<void>;
}

/** The shell's creation-error event: its payload describes why the window did not open. */
export interface CreationErrorEvent {
  payload: string;
}

/** A window being created: the request is not awaited, a failure arrives as an event. */
export interface NewWindow extends AppWindow {
  onCreationError(handler: (event: CreationErrorEvent) => void): void;
}

export interface ShellEvent<T> {
  event: string;
  payload: T;
}

export type UnlistenFn = () => void;

/** What the desktop shell injects into every view. */
interface DesktopBridge {
  label: string;
  /** Whether the window draws with compositing (where the machine has no GPU, no window does). */
  composited: boolean;
  invoke(cmd: string, args?: InvokeArgs): Promise<unknown>;
  /** Tells the window what the page holds its input for while it prints (holdInputForPrint). */
  holdInput(how: InputHold): void;
}

type TestDialogKind = "open" | "save" | "message";

declare global {
  interface Window {
    __TALLYROOK__?: DesktopBridge;
    /** Browser tests answer the shell's dialogs through this hook. */
    __TALLYROOK_TEST_DIALOG__?: (kind: TestDialogKind, options: unknown) => unknown;
    /** Browser tests stand in for the print dialog through this hook: the print lasts until its answer settles. */
    __TALLYROOK_TEST_PRINT__?: () => unknown;
    /** Browser tests give the update site of a page on the test host through this value. */
    __TALLYROOK_TEST_UPDATE_SITE__?: string;
  }
}

type WindowOp = "close" | "set_focus" | "is_fullscreen" | "set_fullscreen";

/** The operations each transport provides; everything exported below is built on them. */
interface Shell {
  readonly label: string;
  readonly composited: boolean;
  invoke(cmd: string, args: InvokeArgs): Promise<unknown>;
  dialog(kind: TestDialogKind, options: unknown): Promise<unknown>;
  windowLabels(): Promise<string[]>;
  windowOp(label: string, op: WindowOp, value?: boolean): Promise<unknown>;
  createWindow(label: string, options: WindowOptions): Promise<void>;
  emit(event: string, payload: unknown): Promise<void>;
  print(layout: PageLayout | undefined, fileName: string | undefined, paperFault: string | undefined): Promise<void>;
  /** Holds the window's input for a print (holdInputForPrint); false where nothing holds it. */
  holdInput(how: InputHold): boolean;
}

/** The DOM event through which the shell delivers global events to a page. */
const EVENT_DOM_NAME = "tallyrook:event";

/**
 * The DOM event through which the desktop shell asks a page, before its window closes, to
 * finish what must not be lost; its detail's `waitUntil` takes the promises the window waits for.
 */
const CLOSE_DOM_NAME = "tallyrook:close-requested";

interface CloseRequest {
  /** True when the program ends (the system asked it to): the window goes whatever the page answers. */
  ending?: boolean;
  waitUntil(work: Promise<unknown>): void;
}

/** What a page is told about a close of its window. */
export interface CloseRequestInfo {
  /**
   * The program ends (the system asked it to): the window goes whatever the page answers, once
   * it has answered or its bound has passed; what the page cannot finish at once is given up.
   */
  ending: boolean;
}

function rejectAsText(cause: unknown): Promise<never> {
  return Promise.reject(errorText(cause));
}

// ---------------------------------------------------------------------------------------------
// Desktop bridge

function desktopShell(bridge: DesktopBridge): Shell {
  const call = (cmd: string, args: InvokeArgs = {}) => bridge.invoke(cmd, args).catch(rejectAsText);
  return {
    label: bridge.label,
    composited: bridge.composited,
    invoke: call,
    dialog(kind, options) {
      if (kind === "message") return call("plugin:dialog|message", { message: options });
      return call(`plugin:dialog|${kind}`, { options });
    },
    async windowLabels() {
      const labels = await call("plugin:window|get_all_windows");
      return Array.isArray(labels) ? labels.map(String) : [];
    },
    windowOp(label, op, value) {
      return call(`plugin:window|${op}`, value === undefined ? { label } : { label, value });
    },
    async createWindow(label, options) {
      await call("plugin:webview|create_webview_window", { options: { ...options, label } });
    },
    async emit(event, payload) {
      // The shell delivers the event to every window, this one included.
      await call("plugin:event|emit", { event, payload });
    },
    holdInput(how) {
      bridge.holdInput(how);
      return true;
    },
    async print(layout, fileName, paperFault) {
      // The shell answers once the print has been handed over or cancelled.
      await call("plugin:webview|print", {
        ...(fileName === undefined ? {} : { fileName }),
        ...(paperFault === undefined ? {} : { paperFault }),
        ...layout,
      });
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Loopback test host

/** How long a page waits for the other pages to answer a window look-up or operation. */
const PRESENCE_WAIT_MS = 150;
const WINDOW_OP_TIMEOUT_MS = 2000;

type WindowMessage =
  | { kind: "ping"; id: string }
  | { kind: "pong"; id: string; label: string }
  | { kind: "op"; id: string; label: string; op: WindowOp; value?: boolean }
  | { kind: "done"; id: string; ok: boolean; value: unknown };

/**
 * True from the moment the page is being left (reload, another address, its tab closing) until
 * it is shown again: a command sent meanwhile must outlive the page.
 */
let leaving = false;
const KEEPALIVE_BODY_LIMIT = 8 * 1024;

async function testHostInvoke(label: string, cmd: string, args: InvokeArgs): Promise<unknown> {
  const bytes = args instanceof Uint8Array || args instanceof ArrayBuffer;
  const body = bytes ? (args as BodyInit) : JSON.stringify(args);
  let response: Response;
  try {
    response = await fetch("/invoke/" + encodeURIComponent(cmd), {
      method: "POST",
      headers: {
        "Content-Type": bytes ? "application/octet-stream" : "application/json",
        "X-Tallyrook-Window": label,
      },
      body,
      // A request of a page that is going away is cancelled unless it is kept alive, which only
      // small bodies may be (64 KiB in all); the last edits of a page are small.
      keepalive: leaving && typeof body === "string" && body.length < KEEPALIVE_BODY_LIMIT,
    });
  } catch (cause) {
    return rejectAsText(cause);
  }
  const text = await response.text();
  let value: unknown = null;
  if (text !== "") {
    try {
      value = JSON.parse(text);
    } catch {
      value = text;
    }
  }
  if (response.status === 200) return value;
  if (response.status === 400) return rejectAsText(value);
  return rejectAsText(`HTTP ${response.status}`);
}

/** Runs a window operation on this page itself. */
async function localWindowOp(op: WindowOp, value?: boolean): Promise<unknown> {
  switch (op) {
    case "close":
      window.close();
      return null;
    case "set_focus":
      window.focus();
      return null;
    case "is_fullscreen":
      return document.fullscreenElement !== null;
    case "set_fullscreen":
      if (value && document.fullscreenElement === null) await document.documentElement.requestFullscreen();
      if (!value && document.fullscreenElement !== null) await document.exitFullscreen();
      return null;
  }
}

function testHostShell(): Shell {
  const label = window.name || "main";
  const windows = new BroadcastChannel("tallyrook:windows");
  const events = new BroadcastChannel("tallyrook:events");
  const waiting = new Map<string, (message: WindowMessage) => void>();

  const post = (message: WindowMessage) => windows.postMessage(message);
  // Registered before any page's own listener, so the page's last edits are sent kept alive.
  window.addEventListener("pagehide", () => (leaving = true), { capture: true });
  window.addEventListener("pageshow", () => (leaving = false), { capture: true });

  windows.onmessage = ({ data }: MessageEvent<WindowMessage>) => {
    if (data.kind === "ping") {
      post({ kind: "pong", id: data.id, label });
    } else if (data.kind === "op") {
      if (data.label !== label) return;
      localWindowOp(data.op, data.value).then(
        (value) => post({ kind: "done", id: data.id, ok: true, value }),
        (cause) => post({ kind: "done", id: data.id, ok: false, value: errorText(cause) }),
      );
    } else {
      waiting.get(data.id)?.(data);
    }
  };
  events.onmessage = ({ data }: MessageEvent<{ event: string; payload: unknown }>) => {
    window.dispatchEvent(new CustomEvent(EVENT_DOM_NAME, { detail: data }));
  };

  const windowLabels = async (): Promise<string[]> => {
    const id = crypto.randomUUID();
    const labels = new Set<string>([label]);
    waiting.set(id, (message) => {
      if (message.kind === "pong") labels.add(message.label);
    });
    post({ kind: "ping", id });
    await new Promise((resolve) => setTimeout(resolve, PRESENCE_WAIT_MS));
    waiting.delete(id);
    return [...labels];
  };

  return {
    label,
    // A browser composites its pages.
    composited: true,
    invoke: (cmd, args) => testHostInvoke(label, cmd, args),
    async dialog(kind, options) {
      const hook = window.__TALLYROOK_TEST_DIALOG__;
      if (!hook) return null;
      try {
        return (await hook(kind, options)) ?? null;
      } catch (cause) {
        return rejectAsText(cause);
      }
    },
    windowLabels,
    windowOp(target, op, value) {
      if (target === label) return localWindowOp(op, value).catch(rejectAsText);
      return new Promise((resolve, reject) => {
        const id = crypto.randomUUID();
        const timer = setTimeout(() => {
          waiting.delete(id);
          reject(`window not found: ${target}`);
        }, WINDOW_OP_TIMEOUT_MS);
        waiting.set(id, (message) => {
          if (message.kind !== "done") return;
          clearTimeout(timer);
          waiting.delete(id);
          if (message.ok) resolve(message.value);
          else reject(errorText(message.value));
        });
        post({ kind: "op", id, label: target, op, value });
      });
    },
    async createWindow(newLabel, options) {
      if ((await windowLabels()).includes(newLabel)) {
        return rejectAsText(`a window with the label ${newLabel} already exists`);
      }
      const features = [
        "popup",
        options.width !== undefined ? `width=${options.width}` : "",
        options.height !== undefined ? `height=${options.height}` : "",
        options.x !== undefined ? `left=${options.x}` : "",
        options.y !== undefined ? `top=${options.y}` : "",
      ].filter(Boolean);
      const address = new URL(options.url, window.location.origin + "/").href;
      if (!window.open(address, newLabel, features.join(","))) {
        return rejectAsText(`the window ${newLabel} could not be created`);
      }
    },
    async emit(event, payload) {
      // JSON carries the payload, as it does between desktop windows.
      const detail = { event, payload: JSON.parse(JSON.stringify(payload ?? null)) };
      events.postMessage(detail);
      window.dispatchEvent(new CustomEvent(EVENT_DOM_NAME, { detail }));
    },
    holdInput: () => false,
    async print(_layout, _fileName, paperFault) {
      if (paperFault !== undefined) console.error(paperFault);
      const hook = window.__TALLYROOK_TEST_PRINT__;
      if (hook) return void (await hook());
      // The browser takes the paper from the page's @page rule.
      window.print();
    },
  };
}

// ---------------------------------------------------------------------------------------------
// The page's interface

let chosen: Shell | null = null;

function shell(): Shell {
  chosen ??= window.__TALLYROOK__ ? desktopShell(window.__TALLYROOK__) : testHostShell();
  return chosen;
}

/**
 * Runs a command of the program: only names of the command map, with their arguments (none for
 * a command without arguments). Resolves with the command's JSON value; rejects with its
 * failure text. Pages call it through their area's api module, never directly.
 */
export function invoke<K extends CommandName>(
  cmd: K,
  ...args: ArgsOf<K> extends NoArgs ? [args?: NoArgs] : [args: ArgsOf<K>]
): Promise<AnswerOf<K>> {
  const answer = shell().invoke(cmd, args[0] ?? {}) as Promise<AnswerOf<K>>;
  if (DATA_READ.test(cmd)) {
    dataReads++;
    const done = () => void dataReads--;
    answer.then(done, done);
  }
  return answer;
}

// The commands that read the data the pages show (the tournaments, their athletes, cards, prizes
// and the configuration): a print waits until none is under way, so that it prints the page's
// lists with their rows.
const DATA_READ = /^(get|list)_/;
let dataReads = 0;

/** How many reads of the data the pages show are under way in this page. */
export function dataReadsUnderWay(): number {
  return dataReads;
}

/** The native open dialog: the chosen path, a list of paths with `multiple`, or null. */
export function openDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return shell().dialog("open", options) as Promise<string | string[] | null>;
}

/** The native save dialog: the chosen absolute path, or null when cancelled. */
export function saveDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return shell().dialog("save", options) as Promise<string | null>;
}

/** A message box that does not wait for the user. */
export async function messageDialog(message: string): Promise<void> {
  await shell().dialog("message", message);
}

/**
 * The base address of the update site (scheme and host, no trailing "/"): the build setting
 * VITE_UPDATE_SITE_BASE_URL, empty by default, which switches every update check off. A page
 * on the loopback test host takes the address that a browser test set before the page loaded;
 * the desktop program never does.
 */
export const updateSiteBaseUrl: string =
  (typeof window !== "undefined" && !window.__TALLYROOK__ ? window.__TALLYROOK_TEST_UPDATE_SITE__ : undefined) ??
  import.meta.env.VITE_UPDATE_SITE_BASE_URL ??
  "";

/**
 * What the page holds the window's input for while it prints: "page" while it still shows the
 * page as it stood (input waits, and reaches the page once it is back), "paper" while it shows
 * the print view (the pointer's input made then is dropped, keys wait), "free" once it is back.
 */
export type InputHold = "page" | "paper" | "free";

/** The DOM event through which the desktop shell says that the input it held has all been taken. */
const HANDED_OVER_DOM_NAME = "tallyrook:input-handed-over";

/**
 * Tells the window what the page holds its input for (InputHold). Answers a promise that
 * resolves once the window has handed over what it held and the page has taken it, when the hold
 * is "free"; at once where nothing holds the window's input (the browser).
 */
export function holdInputForPrint(how: InputHold): Promise<void> {
  if (how !== "free") {
    shell().holdInput(how);
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    window.addEventListener(HANDED_OVER_DOM_NAME, () => resolve(), { once: true });
    if (!shell().holdInput(how)) resolve();
  });
}

/**
 * Prints the page through the print dialog, which proposes `fileName` (without its extension)
 * for a PDF: on A4 as `layout` says, which must match the page's @page rule (without one, the
 * general print page, A4 portrait with 12 mm margins). Resolves when the print has been handed
 * over or cancelled; until then the page must keep showing what it prints. Rejects with the
 * failure text. `paperFault` says why the page could not be laid out for paper (it prints as it
 * is): the shell writes it to its standard error.
 */
export function printPage(layout?: PageLayout, fileName?: string, paperFault?: string): Promise<void> {
  return shell().print(layout, fileName, paperFault);
}

/** The program's version text, from the shell's package information. */
export function getAppVersion(): Promise<string> {
  return shell().invoke("plugin:app|version", {}) as Promise<string>;
}

function windowHandle(label: string): AppWindow {
  return {
    label,
    close: async () => void (await shell().windowOp(label, "close")),
    setFocus: async () => void (await shell().windowOp(label, "set_focus")),
    isFullscreen: async () => (await shell().windowOp(label, "is_fullscreen")) === true,
    setFullscreen: async (on) => void (await shell().windowOp(label, "set_fullscreen", on)),
  };
}

/** The window this page runs in. */
export function currentWindow(): AppWindow {
  return windowHandle(shell().label);
}

/**
 * Whether this window draws with compositing, where an element on a layer of its own moves in
 * every frame without being painted again. The desktop program draws its windows without
 * compositing where the machine has no GPU; a browser always composites.
 */
export function windowComposited(): boolean {
  return shell().composited;
}

/** Every open window of the program. */
export async function getAllWindows(): Promise<AppWindow[]> {
  return (await shell().windowLabels()).map(windowHandle);
}

/** The open window with that label, or null. */
export async function findWindow(label: string): Promise<AppWindow | null> {
  return (await shell().windowLabels()).includes(label) ? windowHandle(label) : null;
}

/**
 * Asks the shell for a new window and returns at once. When the shell cannot create it, the
 * handlers given to `onCreationError` receive the failure text as the event's payload (also
 * when they are added after the failure arrived).
 */
export function createWindow(label: string, options: WindowOptions): NewWindow {
  const handlers: ((event: CreationErrorEvent) => void)[] = [];
  let failure: CreationErrorEvent | null = null;
  shell()
    .createWindow(label, options)
    .catch((cause: unknown) => {
      failure = { payload: errorText(cause) };
      for (const handler of handlers) handler(failure);
    });
  return {
    ...windowHandle(label),
    onCreationError(handler) {
      if (failure) handler(failure);
      else handlers.push(handler);
    },
  };
}

/** Sends a global event with a JSON payload to every window, this one included. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return shell().emit(event, payload ?? null);
}

/** Calls `handler` for every global event of that name; resolves to the function that stops it. */
export async function listen<T = unknown>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  shell(); // the test host transport relays other pages' events once it exists
  const onEvent = (e: Event) => {
    const detail = (e as CustomEvent<{ event: string; payload: T } | null>).detail;
    if (detail && detail.event === event) handler({ event, payload: detail.payload });
  };
  window.addEventListener(EVENT_DOM_NAME, onEvent);
  return () => window.removeEventListener(EVENT_DOM_NAME, onEvent);
}

/**
 * Calls `handler` when the desktop shell is about to close this page's window (or to end the
 * program), after the page has taken every key typed before. The window goes once the promise it
 * returns is fulfilled, and stays open when it is rejected (the page could not finish and shows
 * why), unless the program ends. A page that answers nothing lets the window go after 2 s without
 * a command of its own in flight (5 s more while keys typed before the close wait for it).
 * Returns the function that stops it. A browser page is never asked: leaving it shows as the
 * `pagehide` event.
 */
export function onCloseRequested(handler: (request: CloseRequestInfo) => Promise<unknown>): UnlistenFn {
  const onRequest = (e: Event) => {
    const request = (e as CustomEvent<CloseRequest | null>).detail;
    request?.waitUntil(handler({ ending: request.ending === true }));
  };
  window.addEventListener(CLOSE_DOM_NAME, onRequest);
  return () => window.removeEventListener(CLOSE_DOM_NAME, onRequest);
}
