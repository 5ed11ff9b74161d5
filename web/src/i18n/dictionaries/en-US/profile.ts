// English texts of the sign-in form, verification and account.

export const profile = {
  'profile.invalidEmail': 'Enter a valid email address, e.g. name@example.com',
  'profile.invalidPhone':
    'Enter a phone number with its country or region code, e.g. +8613800138000',
  'profile.invalidVerificationCode': 'Enter the 6-digit verification code.',
  'profile.chooseAvatar': 'Choose avatar',
  'profile.unifiedLoginTitle': 'Sign in to Velmor',
  'profile.verificationMethod': 'Verification method',
  'profile.phone': 'Phone number',
  'profile.verificationCode': 'Verification code',
  'profile.sendCode': 'Send code',
  'profile.resendCountdown': 'Resend in {seconds}s',
  'profile.sendCodeFailed': 'Could not send the verification code. Try again later.',
  'profile.codeLoginFailed': 'Verification failed. Check the code and try again.',
  'profile.or': 'or',
  'profile.githubWaitingTitle': 'Waiting for GitHub authorization',
  'profile.githubWaitingDescription':
    'A browser window opened. Enter the code below on GitHub. Velmor will sign you in automatically when authorization completes.',
  'profile.githubExpired': 'GitHub authorization expired. Start the sign-in again.',
  'profile.githubFailed': 'GitHub sign-in did not complete. Try again later.',
  'profile.githubCodeCopied': 'Copied',
  'profile.autoRegistrationNotice':
    'No separate registration is required. New users get an account automatically after verification.',
  'profile.developmentCodeTitle': 'Development verification code',
  'profile.developmentCodeDescription':
    'The server is in development mode. Code {code} has been filled in automatically.',
  'profile.email': 'Email',
  'profile.loginIncomplete': 'Sign-in incomplete',
  'profile.verifying': 'Verifying…',
} as const;
