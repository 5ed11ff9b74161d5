// English texts of scan failures.

export const scan = {
  'scan.watcherFailed':
    'Automatic folder monitoring could not start. Manual refresh is still available.',
  'scan.failed': 'Scan failed. Try again later.',
} as const;
