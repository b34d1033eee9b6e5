/** The texts of the actions cell, in order: edit, the separator, delete. */
export const ROW_ACTION_TEXTS = ["แก้ไข", "|", "ลบ"] as const;
/** The separator between the two buttons. */
export const ROW_ACTION_SEPARATOR = "mx-2 text-gray-300";

/** The last cell of a registration table row: edit and delete (not printed); `className` its padding and the like. */
export function RowActions({
  onEdit,
  onDelete,
  className = "px-3 py-2",
}: {
  onEdit: (button: HTMLElement) => void;
  onDelete: () => void;
  className?: string;
}) {
  return (
    <td className={`whitespace-nowrap print:hidden ${className}`}>
      <button type="button" onClick={(e) => onEdit(e.currentTarget)} className="text-primary hover:underline">
        {ROW_ACTION_TEXTS[0]}
      </button>
      <span className={ROW_ACTION_SEPARATOR}>{ROW_ACTION_TEXTS[1]}</span>
      <button type="button" onClick={onDelete} className="text-red-600 hover:underline">
        {ROW_ACTION_TEXTS[2]}
      </button>
    </td>
  );
}
