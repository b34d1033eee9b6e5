/** The start-up screen: the product name, then either the waiting line or the failure in red. */
export function Splash({ error }: { error: string | null }) {
  return (
    <div className="flex h-screen items-center justify-center bg-gray-100">
      <div className="text-center">
        <div className="text-2xl font-bold text-primary">Tallyrook</div>
        {error !== null ? (
          <div className="mt-4 text-red-600">{error}</div>
        ) : (
          <div className="mt-4 text-gray-600">กำลังเตรียมข้อมูล...</div>
        )}
      </div>
    </div>
  );
}
