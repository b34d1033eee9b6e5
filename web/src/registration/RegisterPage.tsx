import { useEffect, useMemo, useState } from "react";
import { findAgeDivision } from "../domain/age-divisions";
import { uiConfig } from "../domain/config";
import { DivisionOptions } from "../domain/DivisionOptions";
import { allMatchTypes, registrationModeOf, scoringKindOf } from "../domain/match-types";
import type { Athlete, Team } from "../domain/records";
import { nextPairName } from "../domain/teams";
import { ExportMenu } from "../export/ExportMenu";
import { PrintHeader } from "../export/PrintHeader";
import { errorText } from "../platform/error-text";
import { useTournaments } from "../tournaments/useTournaments";
import { TypeTabs } from "../widgets/TypeTabs";
import { usePersistedState } from "../widgets/usePersistedState";
import { useSaveOnce } from "../widgets/useSaveOnce";
import { AgeDivisionEditor } from "./AgeDivisionEditor";
import { athleteFormOf, checkAthleteForm, emptyAthleteForm } from "./athlete-form";
import { AthleteForm } from "./AthleteForm";
import { AthleteTable } from "./AthleteTable";
import {
  DELETE_ATHLETE_QUESTION,
  athleteTableHeading,
  defaultSelectedType,
  deleteTeamQuestion,
  duplicateNameIds,
  emptyAthletesText,
  exportTitle,
  filterAthletes,
  filterWords,
  isSexFilter,
  isText,
  printTitle,
  searchAthletes,
  searchKey,
  shortLabel,
  tabBadge,
  typeWord,
  type SexFilter,
} from "./register-page";
import { checkTeamForm, emptyTeamForm, takenIds, teamFormOf } from "./team-form";
import { TeamForm } from "./TeamForm";
import { TeamTable } from "./TeamTable";
import { useEditFocus } from "./useEditFocus";
import { useRegisterData } from "./useRegisterData";

const FILTER_CLASS = "rounded border border-gray-300 bg-white px-2 py-1.5 text-sm focus:outline-none focus:ring-2 focus:ring-primary";

/** Brings the forms at the top of the page into view. */
function scrollToTop() {
  const options: ScrollToOptions = { top: 0, behavior: "smooth" };
  document.querySelector("main")?.scrollTo(options);
  window.scrollTo(options);
}

/**
 * Registration of the current tournament: one tab per registration mode, the athlete form (or
 * the team form of a multi-member mode), the teams of the selected type and the athlete list
 * with its filters, print and export.
 */
export function RegisterPage() {
  const { current } = useTournaments();
  const tournamentId = current?.id ?? null;
  const [error, setError] = useState<string | null>(null);
  const [, setRedraws] = useState(0);
  const data = useRegisterData(tournamentId, setError);

  const settingKey = (name: string) => (tournamentId ? `register:${tournamentId}:${name}` : null);
  const [selectedType, setSelectedType] = usePersistedState(
    settingKey("mode"),
    defaultSelectedType(uiConfig.registrationModes, uiConfig.matchTypes),
    isText,
  );
  const [typeFilter, setTypeFilter] = usePersistedState(settingKey("filter-type"), selectedType, isText);
  const [sexFilter, setSexFilter] = usePersistedState<SexFilter>(settingKey("filter-sex"), "", isSexFilter);
  const [divisionKey, setDivisionKey] = usePersistedState(settingKey("filter-division"), "", isText);
  const [search, setSearch] = useState("");

  const [athleteForm, setAthleteForm] = useState(emptyAthleteForm);
  const [editingAthleteId, setEditingAthleteId] = useState<string | null>(null);
  const [teamForm, setTeamForm] = useState(emptyTeamForm);
  const athleteFocus = useEditFocus();
  const teamFocus = useEditFocus();
  // The rows' deletions, one at a time.
  const deleting = useSaveOnce();

  const emptyAthlete = () => {
    setAthleteForm(emptyAthleteForm());
    setEditingAthleteId(null);
  };
  const emptyTeam = () => setTeamForm(emptyTeamForm());

  // A new tournament or another tab starts with empty forms.
  useEffect(() => {
    emptyAthlete();
    emptyTeam();
  }, [tournamentId, selectedType]);

  const { athletes, teams } = data;
  const mode = registrationModeOf(selectedType);
  const teamMode = mode.maxMembers > 1;
  const short = shortLabel(mode);
  const automaticName = scoringKindOf(selectedType).kind === "pair" ? nextPairName(teams, selectedType) : null;
  const typeTeams = teams.filter((t) => t.matchType === selectedType);

  const division = findAgeDivision(divisionKey);
  // The lists of thousands of athletes are worked out again only when what they come from
  // changes, not at every key typed into a form.
  const filtered = useMemo(
    () => filterAthletes(athletes, { type: typeFilter, sex: sexFilter, division }),
    [athletes, typeFilter, sexFilter, division],
  );
  const shown = useMemo(() => searchAthletes(filtered, search), [filtered, search]);
  const duplicates = useMemo(() => duplicateNameIds(athletes), [athletes]);
  const words = filterWords(sexFilter, division);
  const searching = searchKey(search) !== "";
  const filteredCountText = `${filtered.length} คน`;
  const typeOptions = allMatchTypes(athletes);
  // A stored filter type that is neither configured nor on any athlete still shows as chosen.
  if (typeFilter !== "" && !typeOptions.includes(typeFilter)) typeOptions.push(typeFilter);

  const chooseTab = (type: string) => {
    setSelectedType(type);
    setTypeFilter(type);
  };

  const submitAthlete = async () => {
    const checked = checkAthleteForm(athleteForm, {
      tournamentId,
      athletes,
      editingId: editingAthleteId,
      selectedType,
    });
    if (!checked.ok) {
      setError(checked.error);
      return;
    }
    try {
      if (editingAthleteId !== null) await data.updateAthlete({ ...checked.value, id: editingAthleteId });
      else await data.addAthlete(checked.value);
      emptyAthlete();
      setError(null);
      if (editingAthleteId !== null) athleteFocus.ended();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const submitTeam = async () => {
    const checked = checkTeamForm(teamForm, { tournamentId, type: selectedType, mode, shortLabel: short, automaticName });
    if (!checked.ok) {
      setError(checked.error);
      return;
    }
    try {
      await data.saveTeam(checked.value);
      emptyTeam();
      setError(null);
      if (teamForm.id !== null) teamFocus.ended();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const editAthlete = (athlete: Athlete, button: HTMLElement) => {
    setAthleteForm(athleteFormOf(athlete));
    setEditingAthleteId(athlete.id);
    setError(null);
    scrollToTop();
    athleteFocus.started(button);
  };

  const editTeam = (team: Team, button: HTMLElement) => {
    setTeamForm(teamFormOf(team));
    setError(null);
    scrollToTop();
    teamFocus.started(button);
  };

  const deleteAthlete = async (athlete: Athlete) => {
    if (!tournamentId || !window.confirm(DELETE_ATHLETE_QUESTION)) return;
    try {
      await data.deleteAthlete(athlete.id);
      setError(null);
      if (editingAthleteId === athlete.id) emptyAthlete();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const deleteTeam = async (team: Team) => {
    if (!tournamentId) return;
    if (!window.confirm(deleteTeamQuestion(team, scoringKindOf(team.matchType).kind === "pair"))) return;
    try {
      await data.deleteTeam(team.id);
      setError(null);
      if (teamForm.id === team.id) emptyTeam();
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const controls = (
    <>
      <select
        title="ประเภทแข่งขัน"
        aria-label="ประเภทแข่งขัน"
        value={typeFilter}
        onChange={(e) => setTypeFilter(e.target.value)}
        className={FILTER_CLASS}
      >
        <option value="">ทุกประเภท</option>
        {typeOptions.map((type) => (
          <option key={type} value={type}>
            {type}
          </option>
        ))}
      </select>
      <select
        title="เพศ"
        aria-label="เพศ"
        value={sexFilter}
        onChange={(e) => setSexFilter(isSexFilter(e.target.value) ? e.target.value : "")}
        className={FILTER_CLASS}
      >
        <option value="">ทุกเพศ</option>
        <option value="male">ชาย</option>
        <option value="female">หญิง</option>
      </select>
      <select
        title="รุ่นอายุ"
        aria-label="รุ่นอายุ"
        value={division ? divisionKey : ""}
        onChange={(e) => setDivisionKey(e.target.value)}
        className={FILTER_CLASS}
      >
        <DivisionOptions />
      </select>
      <input
        type="search"
        value={search}
        placeholder="🔍 ค้นหาชื่อ / จังหวัด / ประเภท"
        onChange={(e) => setSearch(e.target.value)}
        className={`${FILTER_CLASS} w-64`}
      />
      {current && <ExportMenu title={exportTitle(typeFilter, words)} subtitle={filteredCountText} />}
    </>
  );

  return (
    <div>
      <PrintHeader title={printTitle(typeFilter, words)} subtitle={filteredCountText} />
      <h1 className="mb-4 text-2xl font-bold text-gray-800 print:hidden">ลงทะเบียนนักกีฬา</h1>
      <AgeDivisionEditor onSaved={() => setRedraws((n) => n + 1)} />
      <div className="mb-4">
        <TypeTabs
          types={uiConfig.registrationModes.map((m) => m.matchType)}
          value={selectedType}
          onChange={chooseTab}
          labelFor={(type) => registrationModeOf(type).label}
          badge={(type) => tabBadge(registrationModeOf(type))}
        />
      </div>
      {error !== null && (
        <div role="alert" className="mb-4 rounded border border-red-300 bg-red-50 px-4 py-3 text-sm text-red-700 print:hidden">
          {error}
        </div>
      )}
      {!current && (
        <div className="mb-4 rounded border border-yellow-300 bg-yellow-50 px-4 py-3 text-sm text-yellow-800 print:hidden">
          กรุณาเลือกหรือสร้างทัวร์นาเมนต์ก่อนลงทะเบียนนักกีฬา (แถบด้านบน → "จัดการ")
        </div>
      )}
      {teamMode && (
        <TeamForm
          form={teamForm}
          onChange={setTeamForm}
          type={selectedType}
          mode={mode}
          shortLabel={short}
          automaticName={automaticName}
          athletes={athletes}
          taken={takenIds(teams, selectedType, teamForm.id)}
          canSave={current !== null}
          onSubmit={submitTeam}
          onCancel={() => {
            emptyTeam();
            teamFocus.ended();
          }}
          formRef={teamFocus.formRef}
        />
      )}
      {(!teamMode || editingAthleteId !== null) && (
        <AthleteForm
          form={athleteForm}
          onChange={setAthleteForm}
          editing={editingAthleteId !== null}
          selectedType={selectedType}
          canSave={current !== null}
          onSubmit={submitAthlete}
          onCancel={() => {
            emptyAthlete();
            athleteFocus.ended();
          }}
          formRef={athleteFocus.formRef}
        />
      )}
      {teamMode && (
        <TeamTable
          teams={typeTeams}
          shortLabel={short}
          onEdit={editTeam}
          onDelete={(t) => deleting.run(() => deleteTeam(t))}
        />
      )}
      <AthleteTable
        heading={athleteTableHeading(typeFilter, words, { filtered: filtered.length, shown: shown.length, searching })}
        controls={controls}
        exportTitle={`นักกีฬา ${typeWord(typeFilter)}`}
        athletes={shown}
        duplicates={duplicates}
        editingId={editingAthleteId}
        emptyText={emptyAthletesText(typeFilter, words, filtered.length, search)}
        onEdit={editAthlete}
        onDelete={(a) => deleting.run(() => deleteAthlete(a))}
      />
    </div>
  );
}
