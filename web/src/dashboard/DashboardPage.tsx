import { Link } from "react-router-dom";
import { useTournaments } from "../tournaments/useTournaments";
import { DASHBOARD_CARDS, dashboardCounters, tournamentChips } from "./dashboard";
import { useDashboardData } from "./useDashboardData";

/** The first page: the current tournament, its counters and the way to the other pages. */
export function DashboardPage() {
  const { current, tournaments } = useTournaments();
  const { data, errors } = useDashboardData(current?.id ?? null);
  const counters = dashboardCounters(current !== null, data, tournaments.length);

  return (
    <div className="space-y-6">
      <section className="rounded-xl bg-gradient-to-r from-primary to-secondary p-8 text-white shadow-md">
        <p className="text-lg opacity-90">ยินดีต้อนรับสู่ Tallyrook</p>
        {current ? (
          <>
            <span className="mt-3 inline-block rounded-full bg-white px-3 py-0.5 text-xs font-semibold text-primary">
              ทัวร์นาเมนต์ปัจจุบัน
            </span>
            <h2 className="mt-2 text-3xl font-bold">{current.name}</h2>
            <div className="mt-3 flex flex-wrap gap-2">
              {tournamentChips(current).map((chip) => (
                <span key={chip} className="rounded-full bg-white/20 px-3 py-1 text-sm">
                  {chip}
                </span>
              ))}
            </div>
          </>
        ) : (
          <h2 className="mt-2 text-2xl font-bold">ยังไม่ได้เลือกทัวร์นาเมนต์ — เลือกหรือสร้างได้ที่แถบด้านบน</h2>
        )}
      </section>

      {current && errors.length > 0 && (
        <div role="alert" className="rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700">
          {errors.map((text) => (
            <p key={text}>{text}</p>
          ))}
        </div>
      )}

      <section className="grid grid-cols-2 gap-4 md:grid-cols-5">
        {counters.map((counter) => (
          <div key={counter.label} className="rounded-lg bg-white p-5 text-center shadow-sm">
            <div className="text-3xl font-bold text-primary">{counter.value}</div>
            <div className="mt-1 text-sm text-gray-600">{counter.label}</div>
          </div>
        ))}
      </section>

      <section className="grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3">
        {DASHBOARD_CARDS.map((card) => (
          <Link
            key={card.to}
            to={card.to}
            className="block rounded-lg bg-white p-6 shadow-sm transition-shadow hover:shadow-md"
          >
            <div className="text-4xl">{card.icon}</div>
            <h3 className="mt-3 text-lg font-bold text-primary">{card.title}</h3>
            <p className="mt-1 text-sm text-gray-600">{card.description}</p>
          </Link>
        ))}
      </section>
    </div>
  );
}
