// The introduction's slides and the rules for which way a slide change moves.
//   <Transition name={direction} …> with the offsets of slideShift(direction, isRtl)

export interface IntroSlide {
  /** Rasterised artwork under public/; IntroSlideArt draws a stand-in while it is missing. */
  image: string
  titleKey: string
  bodyKey: string
}

export const INTRO_SLIDES: readonly IntroSlide[] = [
  { image: '/landing/landing-hero.jpg', titleKey: 'appIntro.slide1Title', bodyKey: 'appIntro.slide1Body' },
  {
    image: '/landing/landing-app-phone.jpg',
    titleKey: 'appIntro.slide2Title',
    bodyKey: 'appIntro.slide2Body',
  },
  { image: '/landing/landing-about.jpg', titleKey: 'appIntro.slide3Title', bodyKey: 'appIntro.slide3Body' },
]

export type SlideDirection = 'intro-next' | 'intro-prev'

/** The direction of a change from slide `from` to slide `to`. */
export function slideDirection(from: number, to: number): SlideDirection {
  return to > from ? 'intro-next' : 'intro-prev'
}

/**
 * Where the new content comes from and the old one goes, in rem along the x axis.
 * "intro-next" brings the new slide in from the end side of the reading
 * direction (the right in left-to-right text); right-to-left mirrors it.
 */
export function slideShift(direction: SlideDirection, rtl: boolean): { enter: number; leave: number } {
  const endSide = (direction === 'intro-next' ? 1 : -1) * (rtl ? -1 : 1)
  return { enter: 1.25 * endSide, leave: -1.25 * endSide }
}
