// The cards of the device page: one per record in scope, keyed by the record's folder name (its
// skill id where two share one), with icons resolved from the library folder or the scanned one.
import { memo, useMemo, useRef, useState } from 'react';
import type { FocusEvent, ReactNode } from 'react';

import type { TextKey } from '../../i18n/dictionaries';
import { useI18n } from '../../i18n/useI18n';
import { SkillActionsMenu } from '../../skills/SkillActionsMenu';
import type { ActionsMenuItem } from '../../skills/SkillActionsMenu';
import { SkillCard, StatusActionButton } from '../../skills/SkillCard';
import type { DeviceSkillRecord } from '../../skills/deviceRecords';
import { chooseIconRef, listKeyOf, localPathOf } from '../../skills/deviceRecords';
import { useCardWindow } from '../../skills/useCardWindow';
import { useSkillIcon } from '../../skills/useSkillIcon';
import type { CardAction, MenuEntry } from './cardRules';

export interface RecordCardProps {
  record: DeviceSkillRecord;
  variant: string;
  iconKey: string | null;
  iconReload: number;
  action: CardAction | null;
  menu: readonly MenuEntry[];
  footerLeft?: ReactNode;
  titleExtra?: ReactNode;
  onAction: (record: DeviceSkillRecord, action: CardAction) => void;
  onMenu: (record: DeviceSkillRecord, entry: MenuEntry) => void;
  onOpenDetail: (record: DeviceSkillRecord) => void;
}

function RecordCard(props: RecordCardProps) {
  const { record, action } = props;
  const { t } = useI18n();
  const root = record.library?.libraryPath ?? localPathOf(record.skill) ?? undefined;
  const url = useSkillIcon(
    props.iconKey,
    { rootPath: root, workspaceId: record.library?.workspaceId ?? undefined, skillId: record.library?.cloudSkillId ?? undefined },
    props.iconReload,
  );
  const name = record.skill.name;
  const items: ActionsMenuItem[] = props.menu.map((entry) => ({
    key: entry.id,
    label: t(entry.label),
    danger: entry.danger,
    separator: entry.separator,
    onSelect: () => props.onMenu(record, entry),
  }));
  return (
    <SkillCard
      variant={props.variant}
      iconUrl={url}
      name={name}
      description={record.skill.description || '—'}
      openLabel={`${t('deviceSkills.viewDetails')}: ${name}`}
      titleExtra={props.titleExtra}
      footerLeft={props.footerLeft}
      action={
        action === null ? null : (
          <StatusActionButton
            tone={action.tone}
            label={t(action.label as TextKey)}
            busy={action.busy}
            onClick={() => props.onAction(record, action)}
          />
        )
      }
      menu={<SkillActionsMenu label={`${t('deviceSkills.moreActions')}: ${name}`} items={items} />}
      onOpenDetail={() => props.onOpenDetail(record)}
    />
  );
}

export interface RecordCardListProps extends Omit<RecordCardProps, 'record' | 'iconKey' | 'action' | 'menu' | 'footerLeft' | 'titleExtra'> {
  records: readonly DeviceSkillRecord[];
  cloudIcons: ReadonlyMap<string, string | null>;
  iconOverrides: Readonly<Record<string, string>>;
  actionOf: (record: DeviceSkillRecord) => CardAction | null;
  menuOf: (record: DeviceSkillRecord) => MenuEntry[];
  footerLeftOf: (record: DeviceSkillRecord) => ReactNode;
  titleExtraOf: (record: DeviceSkillRecord) => ReactNode;
}

interface CardParts {
  action: CardAction | null;
  menu: readonly MenuEntry[];
  footerLeft: ReactNode;
  titleExtra: ReactNode;
}

// A card whose record and parts are unchanged is not drawn again when the list is.
const ListedRecordCard = memo(RecordCard);

// Only the cards in and near the visible part of the page are drawn; the list keeps the height of
// all of them, tells assistive technology each card's place in the whole list, and keeps the card
// holding keyboard focus drawn while it is scrolled away.
export function RecordCardList(props: RecordCardListProps) {
  const { records, cloudIcons, iconOverrides } = props;
  const listRef = useRef<HTMLUListElement>(null);
  const [focusedKey, setFocusedKey] = useState<string | null>(null);
  const keys = records.map(listKeyOf);
  const counts = new Map<string, number>();
  for (const key of keys) counts.set(key, (counts.get(key) ?? 0) + 1);
  const itemKeys = records.map((record, i) => ((counts.get(keys[i] as string) ?? 0) > 1 ? record.skill.id : (keys[i] as string)));
  const focusedIndex = focusedKey === null ? -1 : itemKeys.indexOf(focusedKey);
  const shown = useCardWindow(listRef, records.length, focusedIndex < 0 ? null : focusedIndex);
  // Each record's parts are worked out once for as long as the page hands over the same rules, so
  // a scroll or a focus change draws only the cards coming into view.
  const { actionOf, menuOf, footerLeftOf, titleExtraOf } = props;
  const parts = useMemo(() => {
    const known = new WeakMap<DeviceSkillRecord, CardParts>();
    return (record: DeviceSkillRecord): CardParts => {
      let found = known.get(record);
      if (found === undefined) {
        found = { action: actionOf(record), menu: menuOf(record), footerLeft: footerLeftOf(record), titleExtra: titleExtraOf(record) };
        known.set(record, found);
      }
      return found;
    };
  }, [actionOf, menuOf, footerLeftOf, titleExtraOf]);
  const onBlur = (event: FocusEvent<HTMLLIElement>) => {
    const next = event.relatedTarget;
    if (!(next instanceof Node) || !event.currentTarget.contains(next)) setFocusedKey(null);
  };
  return (
    <ul ref={listRef} className="record-card-list" style={{ paddingTop: shown.padTop, paddingBottom: shown.padBottom }}>
      {records.slice(shown.start, shown.end).map((record, offset) => {
        const i = shown.start + offset;
        const key = itemKeys[i] as string;
        const cloudSkillId = record.library?.cloudSkillId;
        const iconKey = iconOverrides[record.skill.id] ?? chooseIconRef(record.skill.icon, cloudSkillId ? cloudIcons.get(cloudSkillId) : null);
        const { action, menu, footerLeft, titleExtra } = parts(record);
        return (
          <li
            key={key}
            className="record-card-list__item"
            data-skill-id={record.skill.id}
            aria-posinset={i + 1}
            aria-setsize={records.length}
            onFocus={() => setFocusedKey(key)}
            onBlur={onBlur}
          >
            <ListedRecordCard
              record={record}
              variant={props.variant}
              iconKey={iconKey}
              iconReload={props.iconReload}
              action={action}
              menu={menu}
              footerLeft={footerLeft}
              titleExtra={titleExtra}
              onAction={props.onAction}
              onMenu={props.onMenu}
              onOpenDetail={props.onOpenDetail}
            />
          </li>
        );
      })}
    </ul>
  );
}
