import { AppRouter } from "./AppRouter";
import { Splash } from "./Splash";
import { useAppInit } from "./useAppInit";
import { isRankingDisplayView } from "./view";

/**
 * The page shown by the ranking-display windows. It stands alone: no tournament provider, no
 * router, no frame and no configuration warning. Until the ranking display is built it shows
 * nothing; that page replaces this placeholder.
 */
function RankingDisplayPage() {
  return null;
}

/** The root of every window: the splash until start-up is ready, then the display or the app. */
export function App() {
  const { ready, error, configWarning } = useAppInit();
  if (!ready) return <Splash error={error} />;
  if (isRankingDisplayView) return <RankingDisplayPage />;
  return <AppRouter configWarning={configWarning} />;
}
