// The page's place and what it has read: the section, the selected file and folder, the overview
// and preview texts, and the read in flight. A read that a newer one replaced is dropped.
import { useCallback, useEffect, useRef, useState } from 'react';

import { useI18n } from '../../i18n/useI18n';
import { failureMessage, MissingManifestEntry, readDetailFile } from './readDetailFile';
import { skillDocumentPath } from '../../skills/detail/skillDetail';
import type { FileReader, SkillDetail } from '../../skills/detail/skillDetail';

export type DetailSection = 'overview' | 'files' | 'versions';

export interface FileSelection {
  path: string;
  deleted: boolean;
}

export function useSkillDetailState(detail: SkillDetail | null, fileReader?: FileReader) {
  const { t } = useI18n();
  const [section, setSectionState] = useState<DetailSection>('overview');
  const [selected, setSelected] = useState<FileSelection | null>(null);
  const [folder, setFolder] = useState('');
  const [overviewText, setOverviewText] = useState<string | null>(null);
  const [previewText, setPreviewText] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const readSeq = useRef(0);
  const shown = useRef<string | null>(null);
  const latest = useRef({ detail, fileReader, t });
  latest.current = { detail, fileReader, t };

  const read = useCallback(async (path: string, into: (text: string | null) => void) => {
    const { detail: current, fileReader: reader, t: translateNow } = latest.current;
    if (current === null) return;
    const seq = (readSeq.current += 1);
    setLoading(true);
    setError(null);
    try {
      const text = await readDetailFile(current.manifest, path, reader);
      if (seq === readSeq.current) into(text);
    } catch (failure) {
      const message = failure instanceof MissingManifestEntry ? translateNow('deviceSkills.detailReadFailed') : failureMessage(failure);
      if (seq === readSeq.current) setError(message);
    } finally {
      if (seq === readSeq.current) setLoading(false);
    }
  }, []);

  const readOverview = useCallback(() => {
    const { detail: current } = latest.current;
    const document = current ? skillDocumentPath(current.manifest) : null;
    if (document === null) {
      readSeq.current += 1;
      setOverviewText(null);
      setLoading(false);
      setError(null);
      return;
    }
    void read(document, setOverviewText);
  }, [read]);

  // A new skill or a new overview document starts over; a new detail of the same skill and
  // document keeps the user's place.
  useEffect(() => {
    if (detail === null) {
      shown.current = null;
      readSeq.current += 1;
      setSectionState('overview');
      setSelected(null);
      setFolder('');
      setOverviewText(null);
      setPreviewText(null);
      setLoading(false);
      setError(null);
      return;
    }
    const identity = `${detail.skill.id}\u0000${skillDocumentPath(detail.manifest) ?? ''}`;
    if (shown.current === identity) return;
    shown.current = identity;
    setSectionState('overview');
    setSelected(null);
    setFolder('');
    setPreviewText(null);
    readOverview();
  }, [detail, readOverview]);

  const setSection = useCallback(
    (next: DetailSection) => {
      setSectionState(next);
      setSelected(null);
      setFolder('');
      if (next === 'overview') readOverview();
    },
    [readOverview],
  );

  const selectFile = useCallback(
    (path: string, deleted: boolean) => {
      setPreviewText(null);
      setSelected({ path, deleted });
      if (deleted) {
        readSeq.current += 1;
        setLoading(false);
        setError(null);
        return;
      }
      void read(path, setPreviewText);
    },
    [read],
  );

  const clearSelection = useCallback(() => setSelected(null), []);

  return { section, setSection, selected, selectFile, clearSelection, folder, setFolder, overviewText, previewText, loading, error };
}
