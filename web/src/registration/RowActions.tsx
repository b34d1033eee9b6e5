/** The last cell of a registration table row: edit and delete (not printed). */
export function RowActions({
  onEdit,
  onDelete,
  className = "",
}: {
  onEdit: (button: HTMLElement) => void;
  onDelete: () => void;
  className?: string;
}) {
  return (
    <td className={`whitespace-nowrap px-3 py-2 print:hidden ${className}`}>
      <button type="button" onClick={(e) => onEdit(e.currentTarget)} className="text-primary hover:underline">
        แก้ไข
      </button>
      <span className="mx-2 text-gray-300">|</span>
      <button type="button" onClick={onDelete} className="text-red-600 hover:underline">
        ลบ
      </button>
    </td>
  );
}
