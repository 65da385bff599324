! A fixed-form user model that calls the block array, Hollerith and
! string routines by their plain Fortran names and counts wrong answers.
! The host driver set up: integers 10, 20, 30; reals 1.5, 2.5; one
! subroutine entry 77; string 1 'HELLO WORLD', string 2 unset.
      SUBROUTINE BLKMOD(NFAIL)
      IMPLICIT NONE
      INCLUDE 'usrutl.fi'
      INTEGER NFAIL, N, IV, IE, LEN, LIMIT, IPACK, IB, I
      INTEGER IW(4), IH(2), IHEAT
      DOUBLE PRECISION RV
      CHARACTER*16 TEXT
      DATA IH /4HFORT, 4HRAN /
      DATA IHEAT /4HHEAT/
      NFAIL = 0
      IB = 0
!     Block arrays.
      CALL USRUTL_NUMINTS(N)
      CALL CHECK(N .EQ. 3, 'NUMINTS', NFAIL)
      CALL USRUTL_NUMREALS(N)
      CALL CHECK(N .EQ. 2, 'NUMREALS', NFAIL)
      CALL USRUTL_NUMSUBS(N)
      CALL CHECK(N .EQ. 1, 'NUMSUBS', NFAIL)
      CALL USRUTL_GETINT(2, IV)
      CALL CHECK(IV .EQ. 20, 'GETINT 2', NFAIL)
      IV = -5
      CALL USRUTL_GETINT(4, IV)
      CALL CHECK(IV .EQ. -5, 'GETINT 4 keeps', NFAIL)
      CALL USRUTL_GETINT(0, IV)
      CALL CHECK(IV .EQ. -5, 'GETINT 0 keeps', NFAIL)
      CALL USRUTL_SETINT(3, 33)
      CALL USRUTL_GETREAL(2, RV)
      CALL CHECK(RV .EQ. 2.5D0, 'GETREAL 2', NFAIL)
      CALL USRUTL_SETREAL(1, 4.25D0)
      CALL USRUTL_GETSUB(1, IE)
      CALL CHECK(IE .EQ. 77, 'GETSUB 1', NFAIL)
      CALL USRUTL_GETSUB(2, IE)
      CALL CHECK(IE .EQ. 0, 'GETSUB 2', NFAIL)
!     Hollerith strings.
      CALL USRUTL_CHARTOH('ABCDE', IW, 3)
      TEXT = '################'
      CALL USRUTL_HTOCHAR(IW, 3, 1, TEXT)
      CALL CHECK(TEXT .EQ. 'ABCDE', 'CHARTOH/HTOCHAR', NFAIL)
      IPACK = USRUTL_SYMSIZ(IB, -50)
      CALL CHECK(IPACK .EQ. 1 .OR. IPACK .EQ. 4, 'SYMSIZ -50', NFAIL)
      CALL USRUTL_CHARTOH('HEAT', IW, 1)
      IF (IPACK .NE. 4) THEN
        CALL CHECK(IW(1) .EQ. IHEAT, 'HEAT is 4HHEAT', NFAIL)
      ELSE
        CALL CHECK(IW(1) .NE. IHEAT, 'HEAT not 4HHEAT', NFAIL)
      END IF
      N = USRUTL_SYMSIZ(IB, -2)
      CALL CHECK(N .EQ. 3, 'SYMSIZ -2', NFAIL)
!     String parameters.
      CALL USRUTL_NUMSTR(N)
      CALL CHECK(N .EQ. 2, 'NUMSTR', NFAIL)
      LIMIT = 16
      TEXT = ' '
      CALL USRUTL_GETCSTR(1, TEXT, LIMIT, LEN)
      CALL CHECK(LEN .EQ. 11, 'GETCSTR length', NFAIL)
      CALL CHECK(TEXT .EQ. 'HELLO WORLD', 'GETCSTR text', NFAIL)
      LIMIT = 0
      CALL USRUTL_GETHSTR(1, IW, LIMIT, LEN)
      CALL CHECK(LEN .EQ. 11, 'GETHSTR stored length', NFAIL)
      LIMIT = 4
      CALL USRUTL_GETHSTR(2, IW, LIMIT, LEN)
      CALL CHECK(LEN .EQ. 0, 'GETHSTR unset', NFAIL)
      CALL USRUTL_SETCSTR(2, 'FORTRAN', 7)
      LIMIT = 16
      CALL USRUTL_GETCSTR(2, TEXT, LIMIT, LEN)
      CALL CHECK(LEN .EQ. 7 .AND. TEXT(1:7) .EQ. 'FORTRAN',
     &           'SETCSTR read back', NFAIL)
!     A Hollerith constant is a memory-order string: store it only then.
      IF (IPACK .NE. 4) THEN
        CALL USRUTL_SETHSTR(1, IH, 7)
      ELSE
        CALL USRUTL_CHARTOH('FORTRAN', IW, 2)
        CALL USRUTL_SETHSTR(1, IW, 7)
      END IF
      LIMIT = 16
      TEXT = ' '
      CALL USRUTL_GETCSTR(1, TEXT, LIMIT, LEN)
      CALL CHECK(LEN .EQ. 7 .AND. TEXT .EQ. 'FORTRAN',
     &           'SETHSTR read back', NFAIL)
      DO 10 I = 1, 2
        CALL USRUTL_GETHSTR(I, IW, LIMIT, LEN)
        CALL CHECK(LEN .EQ. 7, 'both strings 7 long', NFAIL)
   10 CONTINUE
      END
