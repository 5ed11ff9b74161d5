// English texts of the sign-in dialog.

export const authDialog = {
  'authDialog.accountTrigger': 'Sign in',
  'authDialog.emailLogin': 'Email sign-in',
  'authDialog.smsLogin': 'SMS sign-in',
  'authDialog.emailPlaceholder': 'Enter your email address',
  'authDialog.phonePlaceholder': 'Enter your phone number',
  'authDialog.phoneDial': 'Country or region code',
  'authDialog.codePlaceholder': '6-digit code',
  'authDialog.loginNow': 'Sign in now',
  'authDialog.githubLogin': 'Sign in with GitHub',
  'authDialog.agreementPrefix': 'By signing in, you agree to the',
  'authDialog.terms': 'Velmor Terms of Service',
  'authDialog.agreementJoiner': 'and',
  'authDialog.privacy': 'Privacy Policy',
  'authDialog.bannerHeading': 'A new teammate for your team',
  'authDialog.bannerDescription':
    "Gather your team's Skills in one place and install them to every AI Tool in one click.",
  'authDialog.mockTeamDev': 'Dev Group 1',
  'authDialog.mockTeamDesign': 'Design Team',
} as const;
