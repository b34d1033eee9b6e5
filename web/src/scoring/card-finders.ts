// Which card belongs to a pair or to a team member on a match day. A pair's card is found by its
// team id alone; a member's own card carries the team type's event and no team id ("" is a team
// id, so only null or absent counts as none). The first matching card of the list wins.

import type { MatchResult, Team } from "../domain/records";

type CardFields = Pick<MatchResult, "athleteId" | "matchDate" | "event" | "teamId">;

function isPairCard(card: CardFields, eventKey: string, date: string): boolean {
  return card.event === eventKey && card.matchDate === date && card.teamId !== null && card.teamId !== undefined;
}

function isMemberCard(card: CardFields, eventKey: string, date: string): boolean {
  return card.event === eventKey && card.matchDate === date && (card.teamId === null || card.teamId === undefined);
}

export function findPairCard<C extends CardFields>(
  cards: readonly C[],
  pair: Pick<Team, "id">,
  eventKey: string,
  date: string,
): C | null {
  return cards.find((card) => isPairCard(card, eventKey, date) && card.teamId === pair.id) ?? null;
}

export function findMemberCard<C extends CardFields>(
  cards: readonly C[],
  athleteId: string,
  eventKey: string,
  date: string,
): C | null {
  return cards.find((card) => isMemberCard(card, eventKey, date) && card.athleteId === athleteId) ?? null;
}

function firstCardsBy<C>(cards: readonly C[], keep: (card: C) => boolean, idOf: (card: C) => string): Map<string, C> {
  const byId = new Map<string, C>();
  for (const card of cards) {
    if (!keep(card)) continue;
    const id = idOf(card);
    if (!byId.has(id)) byId.set(id, card);
  }
  return byId;
}

/** findPairCard for every pair at once: the day's pair cards by team id, in one pass. */
export function pairCardsOn<C extends CardFields>(cards: readonly C[], eventKey: string, date: string): Map<string, C> {
  return firstCardsBy(
    cards,
    (card) => isPairCard(card, eventKey, date),
    (card) => card.teamId as string,
  );
}

/** findMemberCard for every member at once: the day's member cards by athlete id, in one pass. */
export function memberCardsOn<C extends CardFields>(cards: readonly C[], eventKey: string, date: string): Map<string, C> {
  return firstCardsBy(
    cards,
    (card) => isMemberCard(card, eventKey, date),
    (card) => card.athleteId,
  );
}

/** The first card of each athlete on the date, whatever its event (callers pass individual cards). */
export function athleteCardsOn<C extends CardFields>(cards: readonly C[], date: string): Map<string, C> {
  return firstCardsBy(
    cards,
    (card) => card.matchDate === date,
    (card) => card.athleteId,
  );
}
