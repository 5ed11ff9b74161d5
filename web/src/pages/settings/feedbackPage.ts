// The external feedback page, a setting of the build (VITE_VELMOR_FEEDBACK_URL); a build without
// one leaves the feedback button disabled.
export const feedbackPageUrl: string = import.meta.env.VITE_VELMOR_FEEDBACK_URL ?? '';
