// The error an unsuccessful answer of the service turns into.

export interface ApiErrorDetails {
  code?: string;
  labels?: string[];
  files?: string[];
  riskLevel?: unknown;
}

export class ApiError extends Error {
  readonly status: number;
  readonly code?: string;
  readonly labels?: string[];
  readonly files?: string[];
  readonly riskLevel?: unknown;

  constructor(message: string, status: number, details: ApiErrorDetails = {}) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.code = details.code;
    this.labels = details.labels;
    this.files = details.files;
    this.riskLevel = details.riskLevel;
  }
}
