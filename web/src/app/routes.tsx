import type { ReactNode } from "react";
import { Navigate } from "react-router-dom";
import { DashboardPage } from "../dashboard/DashboardPage";
import { HelpPage } from "../help/HelpPage";
import { AwardsPage } from "../prizes/AwardsPage";
import { BudgetPage } from "../prizes/BudgetPage";
import { GroupsPage } from "../registration/GroupsPage";
import { RegisterPage } from "../registration/RegisterPage";
import { HandicapPage } from "../scoring/HandicapPage";
import { RankingPage } from "../scoring/RankingPage";
import { ScoreBoardPage } from "../scoring/ScoreBoardPage";

export interface AppRoute {
  path: string;
  /** The page of the route; null while its page is not part of the program yet. */
  element: ReactNode;
}

/**
 * The routes of the main window, in order. Each page is mounted here, without properties, by
 * the part of the program it belongs to; a route whose page is not there yet shows the frame
 * with an empty page block. There is no catch-all route.
 */
export const appRoutes: readonly AppRoute[] = [
  { path: "/", element: <DashboardPage /> },
  { path: "/register", element: <RegisterPage /> },
  { path: "/groups", element: <GroupsPage /> },
  { path: "/match-result", element: <Navigate to="/score-board" replace /> },
  { path: "/score-board", element: <ScoreBoardPage /> },
  { path: "/handicap", element: <HandicapPage /> },
  { path: "/ranking", element: <RankingPage /> },
  { path: "/awards", element: <AwardsPage /> },
  { path: "/budget", element: <BudgetPage /> },
  { path: "/help", element: <HelpPage /> },
];

/** The sidebar's links, top to bottom. */
export const sidebarLinks: readonly { label: string; to: string }[] = [
  { label: "แดชบอร์ด", to: "/" },
  { label: "ลงทะเบียน", to: "/register" },
  { label: "จัดกลุ่ม", to: "/groups" },
  { label: "กระดานคะแนน", to: "/score-board" },
  { label: "แฮนดิแคป", to: "/handicap" },
  { label: "ผลการแข่งขัน/อันดับ", to: "/ranking" },
  { label: "รางวัล", to: "/awards" },
  { label: "งบประมาณ", to: "/budget" },
  { label: "วิธีใช้", to: "/help" },
];
