import { RankingDisplayPage } from "../scoring/RankingDisplayPage";
import { AppRouter } from "./AppRouter";
import { Splash } from "./Splash";
import { useAppInit } from "./useAppInit";
import { isRankingDisplayView } from "./view";

/**
 * The root of every window: the splash until start-up is ready, then the display or the app. The
 * ranking display stands alone: no tournament provider, no router, no frame and no
 * configuration warning.
 */
export function App() {
  const { ready, error, configWarning } = useAppInit();
  if (!ready) return <Splash error={error} />;
  if (isRankingDisplayView) return <RankingDisplayPage />;
  return <AppRouter configWarning={configWarning} />;
}
