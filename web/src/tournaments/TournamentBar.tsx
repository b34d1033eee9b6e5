import { useLayoutEffect, useRef, useState, type FormEvent } from "react";
import type { Tournament } from "../domain/records";
import { whenPageFree } from "../paper/print";
import { errorText } from "../platform/error-text";
import { CloseWaitNote } from "../widgets/CloseWaitNote";
import { DateInput } from "../widgets/DateInput";
import { useCloseWait, useCloseWaitLineShown } from "../widgets/useCloseWait";
import { useFloatingBox } from "../widgets/useFloatingBox";
import { useSaveOnce } from "../widgets/useSaveOnce";
import {
  BACKUP_CLOSE_TEXTS,
  BACKUP_EXPLANATION,
  EMPTY_CREATE_FORM,
  FORMATS,
  NO_TOURNAMENTS_TEXT,
  RESTORE_QUESTION,
  backupFileName,
  createRequest,
  deleteQuestion,
  editFormOf,
  formatHint,
  formatLabel,
  optionLabel,
  rowDetail,
  updateRequest,
  type CreateForm,
  type EditForm,
} from "./tournament-bar";
import { useTournamentFiles } from "./useTournamentFiles";
import { useTournaments } from "./useTournaments";

const FIELD = "w-full rounded border border-gray-300 px-3 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary";
/** Focus is shown on the card around the hidden radio button, with the ring of every field. */
const FORMAT_CARD_FOCUS = "focus-within:ring-2 focus-within:ring-primary";

/**
 * The strip above every page: which tournament is current, a selector to switch it, and the
 * manage popover (create, format, edit, delete, backup and restore).
 */
export function TournamentBar() {
  const { tournaments, current, setCurrentId, create, remove, setFormat, update, error } = useTournaments();
  const files = useTournamentFiles();
  const [open, setOpen] = useState(false);
  const [createForm, setCreateForm] = useState<CreateForm>(EMPTY_CREATE_FORM);
  const [editForm, setEditForm] = useState<EditForm | null>(null);
  // One action of the bar at a time; a restore keeps the controls disabled until the page reloads.
  const action = useSaveOnce();
  const [reloading, setReloading] = useState(false);
  const busy = action.busy || reloading;
  const [barError, setBarError] = useState<string | null>(null);
  // A close of the window while a backup is being written waits for it, and the bar says so.
  const closeWait = useCloseWait(BACKUP_CLOSE_TEXTS);
  // The popover gives way to a line about a close of the window, which would lie under it.
  const closeLineShown = useCloseWaitLineShown();
  useLayoutEffect(() => {
    if (closeLineShown) setOpen(false);
  }, [closeLineShown]);
  // The popover lies under "จัดการ", inside the window at any size.
  const { setOpener, setBox, opener: manageButton, style: popoverStyle } = useFloatingBox("bottom-start", 8);
  // The tournament whose row goes back from its edit form to its buttons: its "แก้ไข" takes the
  // focus again, which would otherwise fall to the page with the removed form.
  const returnToEdit = useRef<string | null>(null);

  // Runs one action with the controls disabled; its failure becomes the bar's error, and an
  // action that went through (it answers true) clears it.
  const withBusy = (run: () => Promise<boolean>) =>
    action.run(async () => {
      try {
        if (await run()) setBarError(null);
      } catch (failure) {
        setBarError(errorText(failure));
      }
    });

  const submitCreate = (e: FormEvent) => {
    e.preventDefault();
    const request = createRequest(createForm);
    if (request === null) return;
    withBusy(async () => {
      await create(request.name, request.eventDate, request.venue, request.format);
      setCreateForm(EMPTY_CREATE_FORM);
      return true;
    });
  };

  const changeFormat = (id: string, format: string) => {
    setFormat(id, format).then(
      () => setBarError(null),
      (failure: unknown) => setBarError(errorText(failure)),
    );
  };

  const startEdit = (t: Tournament) => {
    setEditForm(editFormOf(t));
    setBarError(null);
  };

  const submitEdit = (e: FormEvent) => {
    e.preventDefault();
    const request = updateRequest(editForm);
    if (request === null) return;
    withBusy(async () => {
      await update(request.tournamentId, request.name, request.eventDate, request.venue);
      endEdit();
      return true;
    });
  };

  const endEdit = () => {
    returnToEdit.current = editForm?.id ?? null;
    setEditForm(null);
  };

  const closePopover = () => {
    setOpen(false);
    manageButton.current?.focus();
  };

  const askRemove = (t: Tournament) =>
    withBusy(async () => {
      if (!window.confirm(deleteQuestion(t.name))) return false;
      await remove(t.id);
      return true;
    });

  // The file dialogs belong to the action: a press while one is open does nothing.
  const backup = () => {
    if (!current) return;
    const tournament = current;
    withBusy(async () => {
      const path = await files.chooseBackupPath(backupFileName(tournament.name, new Date()));
      if (path === null) return false;
      await closeWait.track(files.backup(tournament.id, path));
      return true;
    });
  };

  const restore = () =>
    withBusy(async () => {
      const path = await files.chooseRestorePath();
      if (path === null || !window.confirm(RESTORE_QUESTION)) return false;
      await files.restore(path);
      // The controls stay disabled until the page is gone.
      setReloading(true);
      files.reloadPage();
      return false;
    });

  const shownError = error ?? barError;

  return (
    <div className="relative flex flex-wrap items-center gap-3 border-b border-gray-200 bg-white px-8 py-3">
      <span className="text-sm font-semibold text-gray-700">ทัวร์นาเมนต์:</span>
      {tournaments.length === 0 ? (
        <span className="text-sm italic text-gray-500">{NO_TOURNAMENTS_TEXT}</span>
      ) : (
        <select
          aria-label="ทัวร์นาเมนต์ปัจจุบัน"
          className="min-w-[16rem] max-w-md rounded border border-gray-300 bg-white px-3 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary"
          value={current?.id ?? ""}
          onChange={(e) => {
            // Another tournament chosen while a print holds the page is taken once it is printed.
            const id = e.target.value === "" ? null : e.target.value;
            whenPageFree(() => setCurrentId(id));
          }}
        >
          {current === null && <option value="" />}
          {tournaments.map((t) => (
            <option key={t.id} value={t.id}>
              {optionLabel(t)}
            </option>
          ))}
        </select>
      )}
      <div>
        <button
          ref={setOpener}
          type="button"
          aria-expanded={open}
          className="rounded border border-primary px-3 py-1.5 text-sm font-medium text-primary hover:bg-primary hover:text-white"
          onClick={() => setOpen((o) => !o)}
        >
          จัดการ
        </button>
        {open && (
          <div
            ref={setBox}
            role="dialog"
            aria-label="จัดการทัวร์นาเมนต์"
            className="z-40 w-96 space-y-4 overflow-y-auto rounded-lg border border-gray-200 bg-white p-4 shadow-xl"
            style={popoverStyle}
          >
            <div className="flex items-center justify-between">
              <h2 className="text-base font-bold text-gray-800">จัดการทัวร์นาเมนต์</h2>
              <button
                type="button"
                aria-label="ปิด"
                className="rounded px-2 text-gray-500 hover:bg-gray-100 hover:text-gray-800"
                onClick={closePopover}
              >
                ✕
              </button>
            </div>

            <form className="space-y-2" onSubmit={submitCreate}>
              <input
                type="text"
                aria-label="ชื่อทัวร์นาเมนต์"
                className={FIELD}
                placeholder="ชื่อทัวร์นาเมนต์"
                value={createForm.name}
                onChange={(e) => setCreateForm({ ...createForm, name: e.target.value })}
              />
              <div className="flex gap-2">
                <DateInput
                  label="วันที่แข่ง"
                  className="w-full"
                  value={createForm.date}
                  onChange={(date) => setCreateForm({ ...createForm, date })}
                />
                <input
                  type="text"
                  aria-label="สนามแข่งขัน"
                  className={FIELD}
                  placeholder="สนามแข่งขัน"
                  value={createForm.venue}
                  onChange={(e) => setCreateForm({ ...createForm, venue: e.target.value })}
                />
              </div>
              <div>
                <div className="mb-1 text-xs font-medium text-gray-600">รูปแบบการแข่งขัน</div>
                <div className="grid grid-cols-2 gap-2">
                  {FORMATS.map((format) => {
                    const chosen = createForm.format === format;
                    return (
                      <label
                        key={format}
                        className={`cursor-pointer rounded border px-3 py-1.5 text-center text-sm ${FORMAT_CARD_FOCUS} ${
                          chosen ? "border-primary bg-primary/10 font-semibold text-primary" : "border-gray-300 text-gray-700"
                        }`}
                      >
                        <input
                          type="radio"
                          name="tournament-format"
                          value={format}
                          className="sr-only"
                          checked={chosen}
                          onChange={() => setCreateForm({ ...createForm, format })}
                        />
                        {formatLabel(format)}
                      </label>
                    );
                  })}
                </div>
                <p className="mt-1 text-xs text-gray-500">{formatHint(createForm.format)}</p>
              </div>
              <button
                type="submit"
                className="w-full rounded bg-primary px-3 py-1.5 text-sm font-medium text-white hover:bg-primary/90 disabled:cursor-not-allowed disabled:opacity-50"
                disabled={busy || createForm.name.trim() === ""}
              >
                + สร้างทัวร์นาเมนต์
              </button>
            </form>

            {tournaments.length > 0 && (
              <ul className="max-h-64 divide-y divide-gray-100 overflow-y-auto rounded border border-gray-200">
                {tournaments.map((t) =>
                  editForm?.id === t.id ? (
                    <li key={t.id} className="bg-amber-50 p-2">
                      <form className="space-y-2" onSubmit={submitEdit}>
                        <input
                          type="text"
                          autoFocus
                          aria-label="ชื่อทัวร์นาเมนต์"
                          className={FIELD}
                          placeholder="ชื่อทัวร์นาเมนต์"
                          value={editForm.name}
                          onChange={(e) => setEditForm({ ...editForm, name: e.target.value })}
                        />
                        <div className="flex gap-2">
                          <DateInput
                            label="วันที่แข่ง"
                            className="w-full"
                            value={editForm.date}
                            onChange={(date) => setEditForm({ ...editForm, date })}
                          />
                          <input
                            type="text"
                            aria-label="สนามแข่งขัน"
                            className={FIELD}
                            placeholder="สนามแข่งขัน"
                            value={editForm.venue}
                            onChange={(e) => setEditForm({ ...editForm, venue: e.target.value })}
                          />
                        </div>
                        <div className="flex justify-end gap-2">
                          <button
                            type="button"
                            className="rounded px-3 py-1 text-sm text-gray-600 hover:bg-gray-100"
                            onClick={endEdit}
                          >
                            ยกเลิก
                          </button>
                          <button
                            type="submit"
                            className="rounded bg-primary px-3 py-1 text-sm text-white disabled:cursor-not-allowed disabled:opacity-50"
                            disabled={busy || editForm.name.trim() === ""}
                          >
                            บันทึก
                          </button>
                        </div>
                      </form>
                    </li>
                  ) : (
                    <li key={t.id} className="flex items-center gap-2 p-2">
                      <div className="min-w-0 flex-1">
                        <div className="truncate-x text-sm font-bold text-gray-800">{t.name}</div>
                        {rowDetail(t) !== null && <div className="truncate-x text-xs text-gray-500">{rowDetail(t)}</div>}
                      </div>
                      <select
                        title="รูปแบบการแข่งขัน"
                        aria-label={`รูปแบบการแข่งขัน ${t.name}`}
                        className="rounded border border-gray-300 px-1 py-0.5 text-xs"
                        value={t.format}
                        disabled={busy}
                        onChange={(e) => changeFormat(t.id, e.target.value)}
                      >
                        {FORMATS.map((format) => (
                          <option key={format} value={format}>
                            {formatLabel(format)}
                          </option>
                        ))}
                      </select>
                      <button
                        ref={(button) => {
                          // Called again on every drawing: a save focuses it once busy is off.
                          if (button && !busy && returnToEdit.current === t.id) {
                            returnToEdit.current = null;
                            button.focus();
                          }
                        }}
                        type="button"
                        className="text-xs text-primary underline disabled:opacity-50"
                        disabled={busy}
                        onClick={() => startEdit(t)}
                      >
                        แก้ไข
                      </button>
                      <button
                        type="button"
                        className="text-xs text-red-600 hover:text-red-800 disabled:opacity-50"
                        disabled={busy}
                        onClick={() => askRemove(t)}
                      >
                        ลบ
                      </button>
                    </li>
                  ),
                )}
              </ul>
            )}

            <div className="space-y-2 border-t border-gray-200 pt-3">
              <h3 className="text-xs font-semibold uppercase tracking-wide text-gray-500">สำรอง / นำเข้าทัวร์นาเมนต์</h3>
              <p className="text-xs leading-relaxed text-gray-600">{BACKUP_EXPLANATION}</p>
              <div className="grid grid-cols-2 gap-2">
                <button
                  type="button"
                  className="rounded border border-primary px-3 py-1.5 text-sm text-primary hover:bg-primary/10 disabled:cursor-not-allowed disabled:opacity-50"
                  disabled={busy || current === null}
                  onClick={backup}
                >
                  สำรองข้อมูล
                </button>
                <button
                  type="button"
                  className="rounded border border-red-500 px-3 py-1.5 text-sm text-red-600 hover:bg-red-50 disabled:cursor-not-allowed disabled:opacity-50"
                  disabled={busy}
                  onClick={restore}
                >
                  นำเข้าไฟล์
                </button>
              </div>
            </div>
          </div>
        )}
      </div>
      {shownError !== null && <span className="text-sm text-red-600">{shownError}</span>}
      <CloseWaitNote line={closeWait.line} className="w-full text-sm" />
    </div>
  );
}
