C     A user model: sums the block's reals into the last one, counts
C     the block's components and ports into its integers, and writes
C     string parameter 1 with a suffix into string parameter 2.
      SUBROUTINE MODEL(IBLOCK)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER IBLOCK
      INTEGER N, I, LEN, NPORTS, IWORDS(2)
      DOUBLE PRECISION R, TOTAL
      CHARACTER*8 TEXT

      CALL USRUTL_NUMREALS(N)
      TOTAL = 0
      DO 10 I = 1, N - 1
        CALL USRUTL_GETREAL(I, R)
        TOTAL = TOTAL + R
   10 CONTINUE
      CALL USRUTL_SETREAL(N, TOTAL)

      CALL USRUTL_SETINT(1, USRUTL_SYMSIZ(IBLOCK, -2))
      NPORTS = 10 * USRUTL_SYMSIZ(IBLOCK, -13)
     &       + USRUTL_SYMSIZ(IBLOCK, -15)
      CALL USRUTL_SETINT(2, NPORTS)

      TEXT = ' '
      CALL USRUTL_GETCSTR(1, TEXT, 8, LEN)
      TEXT(LEN + 1:) = '-OUT'
      CALL USRUTL_CHARTOH(TEXT, IWORDS, 2)
      CALL USRUTL_SETHSTR(2, IWORDS, LEN + 4)
      END
