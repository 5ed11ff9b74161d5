// The tag picker's panel content: the primary pills and the chosen primary's secondary tags.
import { useId } from 'react';

import { useI18n } from '../i18n/useI18n';
import { classNames } from '../kit/classNames';
import { secondaryTagsOf, skillTagName, skillTags } from './skillTags';
import { pickerSelection, pressPrimary, secondaryDisabled, toggleSecondary } from './tagPickerRules';

export interface SkillTagPanelProps {
  value: readonly string[];
  onChange: (tags: string[]) => void;
  level1Title: string;
  level2Title: string;
}

const primaries = skillTags.filter((tag) => tag.level === 1);

export function SkillTagPanel({ value, onChange, level1Title, level2Title }: SkillTagPanelProps) {
  const { locale } = useI18n();
  const level1Id = useId();
  const level2Id = useId();
  const selection = pickerSelection(value);
  return (
    <>
      <div className="skill-tag-picker__section" role="group" aria-labelledby={level1Id}>
        <div className="skill-tag-picker__title" id={level1Id}>
          {level1Title}
        </div>
        <div className="skill-tag-picker__pills">
          {primaries.map((tag) => {
            const active = selection.primary === tag.slug;
            return (
              <button
                key={tag.slug}
                type="button"
                className={classNames('skill-tag-picker__pill', active && 'skill-tag-picker__pill--active')}
                aria-pressed={active}
                onClick={() => onChange(pressPrimary(selection, tag.slug))}
              >
                {skillTagName(tag.slug, locale)}
              </button>
            );
          })}
        </div>
      </div>
      {selection.primary !== null && (
        <div className="skill-tag-picker__section" role="group" aria-labelledby={level2Id}>
          <div className="skill-tag-picker__title" id={level2Id}>
            {level2Title}
          </div>
          <div className="skill-tag-picker__options">
            {secondaryTagsOf(selection.primary).map((tag) => {
              const disabled = secondaryDisabled(selection, tag.slug);
              return (
                <label
                  key={tag.slug}
                  className={classNames('skill-tag-picker__option', disabled && 'skill-tag-picker__option--disabled')}
                >
                  <input
                    type="checkbox"
                    checked={selection.secondaries.includes(tag.slug)}
                    disabled={disabled}
                    onChange={() => onChange(toggleSecondary(selection, tag.slug))}
                  />
                  <span>{skillTagName(tag.slug, locale)}</span>
                </label>
              );
            })}
          </div>
        </div>
      )}
    </>
  );
}
