import { BrowserRouter, Route, Routes } from "react-router-dom";
import { TournamentProvider } from "../tournaments/TournamentProvider";
import { AppLayout } from "./AppLayout";
import { appRoutes } from "./routes";

/** Shown above every page while the configuration could not be read. */
function ConfigWarning({ text }: { text: string }) {
  return (
    <div className="mb-6 rounded border border-amber-300 bg-amber-50 px-4 py-3 text-sm text-amber-800">
      ⚠️ {text} (ตอนนี้ใช้ค่าเริ่มต้นแทน)
    </div>
  );
}

/** The routed application of the main window. */
export function AppRouter({ configWarning }: { configWarning: string | null }) {
  return (
    <TournamentProvider>
      <BrowserRouter>
        <AppLayout>
          {configWarning ? <ConfigWarning text={configWarning} /> : null}
          <Routes>
            {appRoutes.map((route) => (
              <Route key={route.path} path={route.path} element={route.element} />
            ))}
          </Routes>
        </AppLayout>
      </BrowserRouter>
    </TournamentProvider>
  );
}
